#include "net/smtpsend.h"

#include "core/late_library.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace lanqi {

struct SmtpSend::Transfer {
    OutgoingMail mail;
    qsizetype sent = 0;
    std::atomic<bool> dropped{false};
};

namespace {

// libcurl's functions used here; the library is opened with the first mail.
#define CURL_FUNCTIONS(F)                                                                                              \
    F(curl_global_init, global_init)                                                                                   \
    F(curl_easy_init, easy_init)                                                                                       \
    F(curl_slist_append, slist_append)                                                                                 \
    F(curl_easy_setopt, easy_setopt)                                                                                   \
    F(curl_easy_perform, easy_perform)                                                                                 \
    F(curl_easy_strerror, easy_strerror)                                                                               \
    F(curl_easy_cleanup, easy_cleanup)                                                                                 \
    F(curl_slist_free_all, slist_free_all)
LANQI_LATE_API(CurlApi, loadCurl, LANQI_LIBCURL, CURL_FUNCTIONS)

// Null, with *why saying what is missing, when libcurl cannot be used; the
// first caller also sets libcurl up.
const CurlApi *curlApi(QString *why)
{
    const CurlApi *api = loadCurl(why);
    static std::once_flag once;
    if (api)
        std::call_once(once, [api] { api->global_init(CURL_GLOBAL_DEFAULT); });
    return api;
}

size_t readMessage(char *buffer, size_t size, size_t count, void *p)
{
    auto *t = static_cast<SmtpSend::Transfer *>(p);
    const qsizetype n = qMin(qsizetype(size * count), t->mail.message.size() - t->sent);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, t->mail.message.constData() + t->sent, size_t(n));
    t->sent += n;
    return size_t(n);
}

// Called by libcurl at least once a second: a dropped send ends here.
int keepGoing(void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<SmtpSend::Transfer *>(p)->dropped.load() ? 1 : 0;
}

SmtpSend::Outcome outcomeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return SmtpSend::Outcome::Sent;
    // No STARTTLS offered, STARTTLS answered with an error, or no TLS where
    // TLS was to start.
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR: return SmtpSend::Outcome::NoEncryption;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return SmtpSend::Outcome::CertificateRefused;
    case CURLE_LOGIN_DENIED: return SmtpSend::Outcome::LoginRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: return SmtpSend::Outcome::Unreachable;
    default: return SmtpSend::Outcome::Failed;
    }
}

struct Result {
    SmtpSend::Outcome outcome;
    QString reason;
};

// Runs on the send's own thread; every libcurl call of the send is here.
Result perform(SmtpSend::Transfer *t)
{
    const OutgoingMail &mail = t->mail;
    QString why;
    const CurlApi *api = curlApi(&why);
    if (!api)
        return {SmtpSend::Outcome::Failed, why};
    const CurlApi &c = *api;
    CURL *e = c.easy_init();
    if (!e)
        return {SmtpSend::Outcome::Failed, QStringLiteral("libcurl could not start")};
    QUrl url;
    url.setScheme(mail.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(mail.host);
    url.setPort(mail.port);
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray from = '<' + mail.from.toUtf8() + '>';
    const QByteArray to = '<' + mail.to.toUtf8() + '>';
    curl_slist *recipients = c.slist_append(nullptr, to.constData());
    char error[CURL_ERROR_SIZE] = {};

    c.easy_setopt(e, CURLOPT_URL, address.constData());
    c.easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
    c.easy_setopt(e, CURLOPT_MAIL_RCPT, recipients);
    c.easy_setopt(e, CURLOPT_UPLOAD, 1L);
    c.easy_setopt(e, CURLOPT_READFUNCTION, &readMessage);
    c.easy_setopt(e, CURLOPT_READDATA, t);
    c.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    c.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &keepGoing);
    c.easy_setopt(e, CURLOPT_XFERINFODATA, t);
    // A login is said only over TLS: with CURLUSESSL_ALL libcurl ends the
    // conversation when STARTTLS is not offered or not granted, before any
    // AUTH. Without a login, TLS whenever the server offers it.
    const bool login = !mail.user.isEmpty();
    c.easy_setopt(e, CURLOPT_USE_SSL, long(login || mail.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // The server's certificate and name are always checked.
    c.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!mail.caFile.isEmpty())
        c.easy_setopt(e, CURLOPT_CAINFO, mail.caFile.toLocal8Bit().constData());
    if (login) {
        c.easy_setopt(e, CURLOPT_USERNAME, mail.user.toUtf8().constData());
        c.easy_setopt(e, CURLOPT_PASSWORD, mail.password.toUtf8().constData());
    }
    // A mail server is talked to directly; a web proxy of the environment has
    // nothing to do with it.
    c.easy_setopt(e, CURLOPT_PROXY, "");
    c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    const long timeout = long(qMax(1, mail.timeoutMs));
    c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    c.easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
    c.easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, qMax(1L, timeout / 1000));
    c.easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = c.easy_perform(e);
    QString reason;
    if (code != CURLE_OK)
        reason = QString::fromUtf8(error[0] ? error : c.easy_strerror(code));
    c.easy_cleanup(e);
    c.slist_free_all(recipients);
    return {outcomeOf(code), reason};
}

} // namespace

SmtpSend::SmtpSend(QObject *parent)
    : QObject(parent)
{ }

SmtpSend::~SmtpSend() { cancel(); }

bool SmtpSend::start(const OutgoingMail &mail)
{
    if (isRunning())
        return false;
    auto transfer = std::make_shared<Transfer>();
    transfer->mail = mail;
    m_running = transfer;
    QPointer<SmtpSend> self(this);
    // The thread holds its own share of the transfer, so dropping the send
    // (or this object) never pulls the mail from under libcurl.
    QThread *thread = QThread::create([transfer, self] {
        const Result result = perform(transfer.get());
        if (transfer->dropped.load())
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [transfer, self, result] {
                if (self)
                    self->onDone(transfer, result.outcome, result.reason);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return true;
}

void SmtpSend::onDone(const std::shared_ptr<Transfer> &transfer, Outcome outcome, const QString &reason)
{
    if (transfer != m_running || transfer->dropped.load())
        return;
    m_running.reset();
    Q_EMIT finished(outcome, reason);
}

void SmtpSend::cancel()
{
    if (m_running)
        m_running->dropped = true;
    m_running.reset();
}

} // namespace lanqi
