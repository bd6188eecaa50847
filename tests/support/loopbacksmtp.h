#pragma once
// A small SMTP server on 127.0.0.1 for tests that send mail: EHLO, STARTTLS
// or TLS from the first byte (smtps) with a certificate the test makes, AUTH
// PLAIN and LOGIN against one account, MAIL, RCPT, DATA and QUIT. It records
// every command verb and every mail that arrives, and whether the login came
// over TLS. It can also play the servers a login must not reach: one without
// STARTTLS, one that refuses it, and one whose offer a man in the middle has
// struck from the EHLO answer. No test reaches past this machine.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;
class QTcpSocket;

namespace lanqi::test {

class LoopbackSmtp : public QTcpServer {
public:
    struct Options {
        QByteArray user;
        QByteArray password;
        bool offerStartTls = false; // STARTTLS named in the EHLO answer
        // PEM, for STARTTLS and smtps. With a certificate STARTTLS is granted
        // when asked, offered or not (not offered: the stripped offer).
        QString certificateFile;
        QString keyFile;
        QByteArray startTlsAnswer = "220 Ready to start TLS"; // anything but 220 refuses it
        bool implicitTls = false;                             // smtps: TLS before the greeting
    };
    struct Mail {
        QByteArray from; // as in MAIL FROM:<…>
        QList<QByteArray> to;
        QByteArray data; // the message, dot-stuffing undone, CR LF lines
        bool overTls = false;
    };

    explicit LoopbackSmtp(const Options &options);
    quint16 port() const { return serverPort(); }

    QList<Mail> mails;
    QStringList verbs;     // every command verb, in order ("EHLO", "STARTTLS", "AUTH", …)
    bool loggedIn = false; // a login with the right password took place
    bool loginOverTls = false;
    QList<QByteArray> passwordsSeen; // what clients sent as passwords
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Session;
    void onLine(QTcpSocket *socket, Session *session, const QByteArray &line);
    void startTls(QSslSocket *socket);

    Options m_options;
};

// The parts of a received mail, decoded: header values with RFC 2047 words
// read, the body from its transfer encoding and charset.
struct ReceivedMail {
    QByteArray headers;
    QString subject;
    QString from;
    QString to;
    QByteArray charset; // of the body, upper case
    QString body;
};
ReceivedMail decodeMail(const QByteArray &data);

} // namespace lanqi::test
