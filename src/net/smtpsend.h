#pragma once
// One mail handed to an SMTP server through libcurl, on a thread of its own:
// the window that sends stays responsive however slowly the server answers,
// and the send can be dropped at any time. STARTTLS is used whenever the
// server offers it; a server that offers none is still used unless TLS is
// required. The password goes to libcurl only and is never logged or shown.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace lanqi {

struct OutgoingMail {
    QString host;
    int port = 25;
    bool requireTls = false;
    QString caFile;        // certificates to trust instead of the system's; empty: the system's
    int timeoutMs = 60000; // the whole conversation
    QString user;          // empty: no login
    QString password;
    QString from; // envelope addresses
    QString to;
    QByteArray message; // headers and body, CR LF lines (composeMail)
};

class SmtpSend : public QObject {
    Q_OBJECT
public:
    explicit SmtpSend(QObject *parent = nullptr);
    ~SmtpSend() override; // a send still running is dropped quietly

    // False (and nothing is emitted) while a send runs.
    bool start(const OutgoingMail &mail);
    void cancel();
    bool isRunning() const { return m_running != nullptr; }

    struct Transfer; // what the thread and this object share

Q_SIGNALS:
    // Exactly once per started send that was not dropped. The reason is
    // libcurl's, for a log or a command line; it never carries the password.
    void finished(bool ok, const QString &reason);

private:
    void onDone(const std::shared_ptr<Transfer> &transfer, bool ok, const QString &reason);

    std::shared_ptr<Transfer> m_running;
};

} // namespace lanqi
