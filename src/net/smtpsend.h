#pragma once
// One mail handed to an SMTP server through libcurl, in the background: the
// transfer is driven from the event loop, so the window that sends stays
// responsive, and it can be dropped at any time. STARTTLS is used whenever the
// server offers it; a server that offers none is still used unless TLS is
// required. The password goes to libcurl only and is never logged or shown.
#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace lanqi {

struct OutgoingMail {
    QString host;
    int port = 25;
    bool requireTls = false;
    QString caFile;        // certificates to trust instead of the system's; empty: the system's
    int timeoutMs = 60000; // the whole conversation
    QString user;          // empty: no login
    QString password;
    QString from;          // envelope addresses
    QString to;
    QByteArray message;    // headers and body, CR LF lines (composeMail)
};

class SmtpSend : public QObject {
    Q_OBJECT
public:
    explicit SmtpSend(QObject *parent = nullptr);
    ~SmtpSend() override; // a send still running is dropped quietly

    // False (and nothing is emitted) while a send runs or when libcurl cannot
    // take the mail at all.
    bool start(const OutgoingMail &mail);
    void cancel();
    bool isRunning() const { return m_easy != nullptr; }

Q_SIGNALS:
    // Exactly once per started send. The reason is libcurl's, for a log or a
    // command line; it never carries the password.
    void finished(bool ok, const QString &reason);

private:
    void poll();
    void release();
    static size_t readMessage(char *buffer, size_t size, size_t count, void *self);

    void *m_multi = nullptr;
    void *m_easy = nullptr;
    void *m_recipients = nullptr;
    QByteArray m_message;
    qsizetype m_sent = 0;
    char m_error[256] = {};
    QTimer *m_timer;
};

} // namespace lanqi
