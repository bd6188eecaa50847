#include "net/smtpsend.h"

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

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
    CURL *e = curl_easy_init();
    if (!e)
        return {SmtpSend::Outcome::Failed, QStringLiteral("libcurl could not start")};
    QUrl url;
    url.setScheme(mail.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(mail.host);
    url.setPort(mail.port);
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray from = '<' + mail.from.toUtf8() + '>';
    const QByteArray to = '<' + mail.to.toUtf8() + '>';
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(e, CURLOPT_READDATA, t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &keepGoing);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    // A login is said only over TLS: with CURLUSESSL_ALL libcurl ends the
    // conversation when STARTTLS is not offered or not granted, before any
    // AUTH. Without a login, TLS whenever the server offers it.
    const bool login = !mail.user.isEmpty();
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(login || mail.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // The server's certificate and name are always checked.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!mail.caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, mail.caFile.toLocal8Bit().constData());
    if (login) {
        curl_easy_setopt(e, CURLOPT_USERNAME, mail.user.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, mail.password.toUtf8().constData());
    }
    // A mail server is talked to directly; a web proxy of the environment has
    // nothing to do with it.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    const long timeout = long(qMax(1, mail.timeoutMs));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, qMax(1L, timeout / 1000));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(e);
    QString reason;
    if (code != CURLE_OK)
        reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    curl_easy_cleanup(e);
    curl_slist_free_all(recipients);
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
    initCurl();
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
