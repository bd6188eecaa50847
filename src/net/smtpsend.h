#pragma once
// One mail handed to an SMTP server through libcurl, on a thread of its own:
// the window that sends stays responsive however slowly the server answers,
// and the send can be dropped at any time.
//
// A login never goes in the clear: with an account the connection is either
// TLS from the start (smtps) or turned to TLS by STARTTLS before anything
// else is said, and a server that offers no STARTTLS, refuses it or whose
// certificate does not verify gets nothing. Only a mail without a login may
// go in the clear, when the server offers no TLS and TLS is not required.
// The password goes to libcurl only and is never logged or shown.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace lanqi {

struct OutgoingMail {
    QString host;
    int port = 25;
    bool implicitTls = false; // smtps: TLS from the first byte (port 465)
    bool requireTls = false;  // TLS even without a login
    QString caFile;           // certificates to trust instead of the system's; empty: the system's
    int timeoutMs = 60000;    // the whole conversation
    QString user;             // empty: no login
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

    enum class Outcome {
        Sent,
        NoEncryption,       // TLS was needed and the server gave none: nothing was sent
        CertificateRefused, // the server's certificate did not verify: nothing was sent
        LoginRefused,
        Unreachable, // no connection, or no answer in time
        Failed,      // anything else the server or the connection did
    };
    Q_ENUM(Outcome)

Q_SIGNALS:
    // Exactly once per started send that was not dropped. The reason is
    // libcurl's, for a log or a command line; it never carries the password.
    void finished(lanqi::SmtpSend::Outcome outcome, const QString &reason);

private:
    void onDone(const std::shared_ptr<Transfer> &transfer, Outcome outcome, const QString &reason);

    std::shared_ptr<Transfer> m_running;
};

} // namespace lanqi
