#include "net/smtpsend.h"

#include <QTimer>
#include <QUrl>
#include <curl/curl.h>
#include <cstring>
#include <mutex>

namespace lanqi {

namespace {
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL *easy(void *p) { return static_cast<CURL *>(p); }
CURLM *multi(void *p) { return static_cast<CURLM *>(p); }
} // namespace

SmtpSend::SmtpSend(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // libcurl does the waiting on its sockets; a short tick lets it move on
    // without ever blocking the event loop.
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &SmtpSend::poll);
}

SmtpSend::~SmtpSend() { release(); }

size_t SmtpSend::readMessage(char *buffer, size_t size, size_t count, void *self)
{
    auto *s = static_cast<SmtpSend *>(self);
    const qsizetype room = qsizetype(size * count);
    const qsizetype n = qMin(room, s->m_message.size() - s->m_sent);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, s->m_message.constData() + s->m_sent, size_t(n));
    s->m_sent += n;
    return size_t(n);
}

bool SmtpSend::start(const OutgoingMail &mail)
{
    if (isRunning())
        return false;
    initCurl();
    CURL *e = curl_easy_init();
    CURLM *m = curl_multi_init();
    if (!e || !m) {
        if (e)
            curl_easy_cleanup(e);
        if (m)
            curl_multi_cleanup(m);
        return false;
    }
    m_easy = e;
    m_multi = m;
    m_message = mail.message;
    m_sent = 0;
    m_error[0] = 0;

    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(mail.host);
    url.setPort(mail.port);
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray from = '<' + mail.from.toUtf8() + '>';
    const QByteArray to = '<' + mail.to.toUtf8() + '>';
    m_recipients = curl_slist_append(nullptr, to.constData());

    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, static_cast<curl_slist *>(m_recipients));
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &SmtpSend::readMessage);
    curl_easy_setopt(e, CURLOPT_READDATA, this);
    // TLS whenever the server offers it; without the offer the mail still goes
    // in the clear unless the settings require TLS.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(mail.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!mail.caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, mail.caFile.toLocal8Bit().constData());
    if (!mail.user.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, mail.user.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, mail.password.toUtf8().constData());
    }
    // A mail server is talked to directly; a web proxy of the environment has
    // nothing to do with it.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, mail.timeoutMs)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(qMax(1, mail.timeoutMs)));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_error);
    curl_multi_add_handle(m, e);
    m_timer->start();
    poll();
    return true;
}

void SmtpSend::poll()
{
    if (!m_multi)
        return;
    int running = 0;
    curl_multi_perform(multi(m_multi), &running);
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(multi(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        const CURLcode code = msg->data.result;
        QString reason;
        if (code != CURLE_OK)
            reason = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(code));
        release();
        Q_EMIT finished(code == CURLE_OK, reason);
        return;
    }
}

void SmtpSend::cancel() { release(); }

void SmtpSend::release()
{
    m_timer->stop();
    if (m_multi && m_easy)
        curl_multi_remove_handle(multi(m_multi), easy(m_easy));
    if (m_easy)
        curl_easy_cleanup(easy(m_easy));
    if (m_multi)
        curl_multi_cleanup(multi(m_multi));
    if (m_recipients)
        curl_slist_free_all(static_cast<curl_slist *>(m_recipients));
    m_easy = nullptr;
    m_multi = nullptr;
    m_recipients = nullptr;
    m_message.clear();
}

} // namespace lanqi
