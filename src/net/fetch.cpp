/*
 * Fetches one page over HTTP through a network manager shared with downloads, following redirects
 * itself so that each hop can be refused. The checks cover loops, hop count, non-web schemes,
 * https-to-http downgrades and a domain limit. The body is capped both by its announced length and
 * as it arrives, and one timer bounds the whole fetch. finished is emitted at most once, with an
 * empty body whenever there is an error. fetchPage and viewSource wrap a Fetch so that it deletes
 * itself after the callback's result is delivered.
 */
#include "net/fetch.h"

#include "core/textcodec.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace lanqi {

namespace {
// Created on first use; the QPointer reads null once the post routine has deleted it.
QPointer<QNetworkAccessManager> g_manager;

// The manager goes while the application is still there. Left to go with the
// application's children, it went after the application had signed off, and
// its connection thread, closing an https connection on the way out, looked
// for the TLS backend and warned "QObject::connect(QObject, Unknown): invalid
// nullptr parameter" on every run that had fetched over https.
void dropNetworkManager() { delete g_manager; }
} // namespace

// The first call creates the manager and registers its deletion, which runs while the application
// object is being destroyed.
QNetworkAccessManager *networkManager()
{
    if (!g_manager) {
        g_manager = new QNetworkAccessManager;
        qAddPostRoutine(&dropNetworkManager);
        // Replies are deleted by whoever took them, never behind their back.
        g_manager->setAutoDeleteReplies(false);
    }
    return g_manager;
}

namespace reason {
// Whole megabytes show as MB, anything else as KB rounded up: 2097152 gives "2 MB", 1500000 gives
// "1465 KB".
QString tooLarge(qint64 maxBytes)
{
    const qint64 mb = 1024 * 1024;
    const QString size = maxBytes % mb == 0 ? QStringLiteral("%1 MB").arg(maxBytes / mb)
                                            : QStringLiteral("%1 KB").arg((maxBytes + 1023) / 1024);
    return QStringLiteral("页面太大（超过 %1），没有读取").arg(size);
}
QString httpStatus(int status) { return QStringLiteral("服务器返回错误（HTTP %1）").arg(status); }
QString timedOut(int ms) { return QStringLiteral("服务器在 %1 秒内没有回应").arg(secondsText(ms)); }
QString redirectLoop() { return QStringLiteral("页面转向形成了循环"); }
QString tooManyRedirects(int limit) { return QStringLiteral("页面转向次数太多（超过 %1 次）").arg(limit); }
QString redirectElsewhere(const QString &host) { return QStringLiteral("页面转向了别的网站（%1）").arg(host); }
QString refused() { return QStringLiteral("服务器拒绝连接"); }
QString emptyPage() { return QStringLiteral("服务器返回的页面是空的"); }
} // namespace reason

// Up to four significant digits: 60000 gives "60" and 1500 gives "1.5".
QString secondsText(int ms) { return QString::number(ms / 1000.0, 'g', 4); }

// An HTTP status of 400 or more wins over the reply's error code. A cancelled reply reads as a
// server that did not answer, the same as a timeout.
QString networkReason(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return reason::httpStatus(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return reason::refused();
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("服务器长时间没有回应");
    case QNetworkReply::TooManyRedirectsError:
        return reason::tooManyRedirects(reply->request().maximumRedirectsAllowed());
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("页面从加密连接转向了不加密的地址");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("无法和服务器建立可信的加密连接");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持这种地址");
    default: return QStringLiteral("网络出错（%1）").arg(reply->errorString());
    }
}

namespace {
// The same address however it is written down, for telling a loop.
QUrl normalised(const QUrl &url) { return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments); }

// Case and leading dots in the domain are ignored, and a subdomain must end at a dot. With
// ".example.com", both "shop.example.com" and "example.com" pass, but "badexample.com" does not.
bool withinDomain(const QString &host, QString domain)
{
    domain = domain.trimmed().toLower();
    while (domain.startsWith(u'.'))
        domain.remove(0, 1);
    const QString h = host.toLower();
    return h == domain || h.endsWith(u'.' + domain);
}
} // namespace

// The request goes out at once. The single timer is started once, so it bounds the whole fetch,
// every redirect included. The first address is recorded so that a redirect back to it counts as a
// loop.
Fetch::Fetch(const QUrl &url, const FetchOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    m_result.url = url;
    m_visited << normalised(url);
    request(url);
    if (options.timeoutMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { giveUp(reason::timedOut(m_options.timeoutMs)); });
        m_timer->start(options.timeoutMs);
    }
}

Fetch::~Fetch() { release(); }

// The option headers go on every hop, redirected requests included.
void Fetch::request(const QUrl &url)
{
    QNetworkRequest request(url);
    // Fetched afresh every time: no cached copy is read, none is kept, and
    // caches on the way are asked to check with the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed here, one request at a time, each checked first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : m_options.headers)
        request.setRawHeader(name, value);

    // The manager never deletes replies itself, so each reply is deleted through dropReply.
    m_reply = networkManager()->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Fetch::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Fetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Fetch::onFinished);
}

// Stops without emitting finished.
void Fetch::cancel() { release(); }

void Fetch::release()
{
    if (m_timer)
        m_timer->stop();
    dropReply();
}

// The reply is nulled and disconnected before abort, so the finished signal that abort raises
// never reaches onFinished.
void Fetch::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

// Relative targets resolve against the last address followed. The hop count lets exactly
// maxRedirects redirects through: with 0, the first redirect is refused.
void Fetch::follow(const QUrl &target)
{
    const QUrl from = m_visited.last();
    const QUrl to = normalised(from.resolved(target));
    const QString scheme = to.scheme().toLower();
    if (m_visited.contains(to))
        giveUp(reason::redirectLoop());
    else if (m_visited.size() > m_options.maxRedirects)
        giveUp(reason::tooManyRedirects(m_options.maxRedirects));
    else if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        giveUp(QStringLiteral("不支持这种地址"));
    else if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https"))
        giveUp(QStringLiteral("页面从加密连接转向了不加密的地址"));
    else if (!m_options.redirectDomain.trimmed().isEmpty() && !withinDomain(to.host(), m_options.redirectDomain))
        giveUp(reason::redirectElsewhere(to.host()));
    else {
        m_visited << to;
        dropReply();
        // Emptied so the size cap counts only the bytes of the page finally kept.
        m_result.body.clear(); // the redirect's own little page
        request(to);
    }
}

// Without a Content-Length header, the cap is left to takeBody.
void Fetch::onMetaData()
{
    // A body announced larger than the cap is refused before it is read.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_options.maxBytes)
        giveUp(reason::tooLarge(m_options.maxBytes));
}

void Fetch::onReadyRead()
{
    if (m_reply)
        takeBody();
}

// The check comes before appending: with a cap of 1000 and 900 bytes kept, a 200-byte chunk gives
// up even though part of it would fit.
bool Fetch::takeBody()
{
    const QByteArray chunk = m_reply->readAll();
    if (m_result.body.size() + chunk.size() > m_options.maxBytes) {
        giveUp(reason::tooLarge(m_options.maxBytes));
        return false; // this fetch may be gone by now
    }
    m_result.body += chunk;
    return true;
}

void Fetch::onFinished()
{
    // The last bytes are read first; if they break the cap, the fetch has already finished with
    // that reason.
    if (!m_reply || !takeBody())
        return;
    // The reply's own address, so after redirects this is the last hop.
    m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_result.url = m_reply->url();
    const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // A 3xx status without a target is not followed; it is finished below as a success with its
    // own body.
    if (m_reply->error() == QNetworkReply::NoError && m_result.status >= 300 && m_result.status < 400
        && !target.isEmpty()) {
        follow(target);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError || m_result.status >= 400) {
        finish(networkReason(m_reply));
        return;
    }
    // The Content-Type header decides first; only when it names no charset is the HTML itself
    // looked at.
    m_result.charset = charsetFromContentType(m_reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (m_result.charset.isEmpty())
        m_result.charset = charsetFromHtml(m_result.body);
    finish(QString());
}

// Acts only while a reply runs, so a late timer or a second failure after the end does nothing.
// This is what keeps finished to one emission.
void Fetch::giveUp(const QString &reason)
{
    if (m_reply)
        finish(reason);
}

// Everything is released before the signal, so nothing more can arrive during it or after it.
void Fetch::finish(const QString &error)
{
    release();
    m_result.error = error;
    if (!error.isEmpty())
        m_result.body.clear();
    // A copy: a receiver may delete this fetch, or its owner, while it runs.
    const FetchResult result = m_result;
    Q_EMIT finished(result);
}

// The fetch belongs to the context, so deleting the context cancels it without calling done. When
// it finishes, it schedules its own deletion and then passes the result to done.
Fetch *fetchPage(const QUrl &url, QObject *context, std::function<void(const FetchResult &)> done,
                 const FetchOptions &options)
{
    auto *fetch = new Fetch(url, options, context);
    QObject::connect(fetch, &Fetch::finished, fetch, [fetch, done = std::move(done)](const FetchResult &result) {
        fetch->deleteLater();
        done(result);
    });
    return fetch;
}

// The added header goes on the request. The callback gets decoded text only when the result is ok;
// otherwise it gets an empty string and the result carries the error.
Fetch *viewSource(const QUrl &url, QObject *context,
                  std::function<void(const QString &text, const FetchResult &result)> done, const FetchOptions &options)
{
    FetchOptions o = options;
    o.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/XML")});
    return fetchPage(
        url, context,
        [done = std::move(done)](const FetchResult &r) { done(r.ok() ? bytes2BSTR(r.body) : QString(), r); }, o);
}

} // namespace lanqi
