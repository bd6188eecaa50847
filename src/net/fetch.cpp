#include "net/fetch.h"

#include "core/textcodec.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace lanqi {

QNetworkAccessManager *networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Replies are deleted by whoever took them, never behind their back.
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}

QString networkReason(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("服务器回应 %1").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("无法连接到服务器");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("服务器长时间没有回应");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("页面转向过多或不安全");
    default: return reply->errorString();
    }
}

Fetch::Fetch(const QUrl &url, const FetchOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    m_result.url = url;
    QNetworkRequest request(url);
    // Fetched afresh every time: no cached copy is read, none is kept, and
    // caches on the way are asked to check with the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(options.maxRedirects);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);

    m_reply = networkManager()->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Fetch::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Fetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Fetch::onFinished);
    if (options.timeoutMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { giveUp(QStringLiteral("服务器长时间没有回应")); });
        m_timer->start(options.timeoutMs);
    }
}

Fetch::~Fetch() { release(); }

void Fetch::cancel() { release(); }

void Fetch::release()
{
    if (m_timer)
        m_timer->stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void Fetch::onMetaData()
{
    // A body announced larger than the cap is refused before it is read.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_options.maxBytes)
        giveUp(QStringLiteral("页面太大"));
}

void Fetch::onReadyRead()
{
    if (m_reply)
        takeBody();
}

bool Fetch::takeBody()
{
    const QByteArray chunk = m_reply->readAll();
    if (m_result.body.size() + chunk.size() > m_options.maxBytes) {
        giveUp(QStringLiteral("页面太大"));
        return false; // this fetch may be gone by now
    }
    m_result.body += chunk;
    return true;
}

void Fetch::onFinished()
{
    if (!m_reply || !takeBody())
        return;
    m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_result.url = m_reply->url();
    if (m_reply->error() != QNetworkReply::NoError || m_result.status >= 400) {
        finish(networkReason(m_reply));
        return;
    }
    m_result.charset = charsetFromContentType(m_reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (m_result.charset.isEmpty())
        m_result.charset = charsetFromHtml(m_result.body);
    finish(QString());
}

void Fetch::giveUp(const QString &reason)
{
    if (m_reply)
        finish(reason);
}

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

Fetch *viewSource(const QUrl &url, QObject *context, std::function<void(const QString &)> done,
                  const FetchOptions &options)
{
    FetchOptions o = options;
    o.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/XML")});
    return fetchPage(
        url, context, [done = std::move(done)](const FetchResult &r) { done(r.ok() ? bytes2BSTR(r.body) : QString()); },
        o);
}

} // namespace lanqi
