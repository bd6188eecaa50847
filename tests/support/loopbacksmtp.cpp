/*
 * A scripted SMTP server. Each connection gets a QSslSocket and a Session that the socket's
 * readyRead lambda shares. Incoming bytes are cut into CRLF lines and fed to onLine, which reads
 * each line by state: message data while in DATA, an authentication reply while authStep is set,
 * otherwise a command verb. Results land in the public members: mails, verbs, passwords and the
 * login flags. decodeMail separately splits a recorded message into its decoded headers and body.
 */
#include "support/loopbacksmtp.h"

#include "core/textcodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace lanqi::test {

// Per-connection state: buffer holds the tail not yet ended by CRLF, authStep says how the next
// line is read, and mail collects envelope and data until "." ends it.
struct LoopbackSmtp::Session {
    QByteArray buffer;
    bool inData = false;
    QByteArray authStep; // "", "plain", "login-user", "login-pass"
    QByteArray loginUser;
    Mail mail;
};

LoopbackSmtp::LoopbackSmtp(const Options &options)
    : m_options(options)
{
    // No port given, so the system picks a free one, read back through port().
    listen(QHostAddress::LocalHost);
}

void LoopbackSmtp::startTls(QSslSocket *socket)
{
    // Loads the PEM certificate and RSA key named in Options and starts the server side of the
    // handshake. It is used for smtps on connect, and after a 220 answer to STARTTLS.
    QFile certFile(m_options.certificateFile);
    QFile keyFile(m_options.keyFile);
    certFile.open(QIODevice::ReadOnly);
    keyFile.open(QIODevice::ReadOnly);
    socket->setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    socket->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    socket->startServerEncryption();
}

void LoopbackSmtp::incomingConnection(qintptr descriptor)
{
    // Overridden so every socket is a QSslSocket that can switch to TLS mid-session; a descriptor
    // it cannot take is dropped without being counted.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The lambda owns the session, so it lives as long as the socket's connection.
    auto session = std::make_shared<Session>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, session] {
        session->buffer += socket->readAll();
        qsizetype end;
        // Handles every complete line in order: a buffer "EHLO a\r\nMAI" handles "EHLO a" and
        // keeps "MAI" for the next read.
        while ((end = session->buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = session->buffer.left(end);
            session->buffer.remove(0, end + 2);
            onLine(socket, session.get(), line);
        }
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    ++connections;
    // For smtps the greeting waits for the finished handshake.
    if (m_options.implicitTls) {
        connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->write("220 loopback ESMTP\r\n"); });
        // A client that refuses the certificate hangs up; nothing more to do.
        connect(socket, &QSslSocket::sslErrors, socket, [] {});
        startTls(socket);
        return;
    }
    socket->write("220 loopback ESMTP\r\n");
}

void LoopbackSmtp::onLine(QTcpSocket *socket, Session *s, const QByteArray &line)
{
    // This cast holds because every socket comes from incomingConnection as a QSslSocket.
    auto *ssl = static_cast<QSslSocket *>(socket);
    auto reply = [socket](const QByteArray &text) { socket->write(text + "\r\n"); };
    // In DATA every line joins the mail until a lone ".". A doubled leading dot loses one, so
    // "..x" is stored as ".x". overTls is read when the data ends.
    if (s->inData) {
        if (line == ".") {
            s->inData = false;
            s->mail.overTls = ssl->isEncrypted();
            mails << s->mail;
            s->mail = Mail();
            reply("250 OK queued");
            return;
        }
        s->mail.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
        return;
    }
    // Every password is recorded, right or wrong. loggedIn and loginOverTls belong to the whole
    // server and stay set after a later failed login. authStep is cleared either way.
    auto checkLogin = [&](const QByteArray &user, const QByteArray &password) {
        passwordsSeen << password;
        if (user == m_options.user && password == m_options.password) {
            loggedIn = true;
            loginOverTls = ssl->isEncrypted();
            reply("235 Authentication successful");
        } else {
            reply("535 Authentication failed");
        }
        s->authStep.clear();
    };
    if (s->authStep == "plain") {
        // PLAIN carries authzid, user and password joined by NUL bytes. With an empty authzid the
        // split gives ["", "bob", "pw"], hence parts 1 and 2; missing parts come out empty.
        const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
        checkLogin(parts.value(1), parts.value(2));
        return;
    }
    // LOGIN takes the user and the password on separate lines, each prompted by a fixed 334 reply.
    if (s->authStep == "login-user") {
        s->loginUser = QByteArray::fromBase64(line);
        s->authStep = "login-pass";
        reply("334 UGFzc3dvcmQ6");
        return;
    }
    if (s->authStep == "login-pass") {
        checkLogin(s->loginUser, QByteArray::fromBase64(line));
        return;
    }

    // Only lines read as commands are recorded here, never data or authentication replies.
    const QByteArray verb = line.split(' ').value(0).toUpper();
    verbs << QString::fromLatin1(verb);
    if (verb == "EHLO" || verb == "HELO") {
        // Multi-line reply: every line but the last has "250-", and reply adds the final CRLF.
        // STARTTLS is offered only when set and before encryption.
        QByteArray text = "250-loopback\r\n";
        if (m_options.offerStartTls && !ssl->isEncrypted())
            text += "250-STARTTLS\r\n";
        text += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME";
        reply(text);
    } else if (verb == "STARTTLS" && !m_options.certificateFile.isEmpty() && !ssl->isEncrypted()) {
        reply(m_options.startTlsAnswer);
        if (m_options.startTlsAnswer.startsWith("220"))
            startTls(ssl);
    } else if (verb == "AUTH") {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray mechanism = words.value(1).toUpper();
        if (mechanism == "PLAIN") {
            s->authStep = "plain";
            // With an initial response, the third word is fed back through onLine as if it were
            // the next line.
            if (words.size() > 2)
                onLine(socket, s, words.at(2));
            else
                reply("334 ");
        } else if (mechanism == "LOGIN") {
            if (words.size() > 2) {
                s->loginUser = QByteArray::fromBase64(words.at(2));
                s->authStep = "login-pass";
                reply("334 UGFzc3dvcmQ6");
            } else {
                s->authStep = "login-user";
                reply("334 VXNlcm5hbWU6");
            }
        } else {
            reply("504 Unrecognized authentication type");
        }
    } else if (verb == "MAIL") {
        // Takes the text between the first '<' and the first '>': "MAIL FROM:<a@b>" gives "a@b".
        // RCPT adds one recipient per command.
        const qsizetype lt = line.indexOf('<');
        s->mail.from = line.mid(lt + 1, line.indexOf('>') - lt - 1);
        reply("250 OK");
    } else if (verb == "RCPT") {
        const qsizetype lt = line.indexOf('<');
        s->mail.to << line.mid(lt + 1, line.indexOf('>') - lt - 1);
        reply("250 OK");
    } else if (verb == "DATA") {
        s->inData = true;
        reply("354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == "QUIT") {
        reply("221 Bye");
        socket->disconnectFromHost();
    } else if (verb == "RSET" || verb == "NOOP") {
        reply("250 OK");
    } else {
        reply("502 Command not implemented");
    }
}

namespace {
// GB2312, GBK and GB18030, in any case, go to decodeGb18030; any other or empty charset is read as
// UTF-8.
QString decodeText(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray c = charset.toUpper();
    if (c == "GB2312" || c == "GBK" || c == "GB18030")
        return decodeGb18030(bytes);
    return QString::fromUtf8(bytes);
}

QString decodeWords(const QByteArray &value)
{
    // Only B-encoded words are read; their decoded text is joined and anything between them
    // dropped. A value with no such word is read whole as UTF-8.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?[Bb]\\?([^?]*)\\?="));
    QString out;
    auto it = word.globalMatch(QString::fromLatin1(value));
    bool any = false;
    while (it.hasNext()) {
        const auto m = it.next();
        any = true;
        out += decodeText(QByteArray::fromBase64(m.captured(2).toLatin1()), m.captured(1).toLatin1());
    }
    return any ? out : QString::fromUtf8(value);
}
} // namespace

ReceivedMail decodeMail(const QByteArray &data)
{
    ReceivedMail out;
    // Headers are everything before the first blank line, and the body everything after it.
    const qsizetype split = data.indexOf("\r\n\r\n");
    out.headers = data.left(split);
    // Unfold, then read the headers by name.
    const QByteArray unfolded = QByteArray(out.headers).replace("\r\n ", " ").replace("\r\n\t", " ");
    QByteArray encoding;
    // Splitting on LF and trimming removes the CR; the name before the colon is lower-cased.
    for (const QByteArray &line : unfolded.split('\n')) {
        const QByteArray l = line.trimmed();
        const qsizetype colon = l.indexOf(':');
        const QByteArray name = l.left(colon).toLower();
        const QByteArray value = l.mid(colon + 1).trimmed();
        if (name == "subject")
            out.subject = decodeWords(value);
        else if (name == "from")
            out.from = QString::fromUtf8(value);
        else if (name == "to")
            out.to = QString::fromUtf8(value);
        else if (name == "content-transfer-encoding")
            encoding = value.toLower();
        else if (name == "content-type") {
            // 'text/plain; charset="gbk"; format=flowed' gives "GBK". Without a charset it stays
            // empty and the body is read as UTF-8.
            const qsizetype at = value.toLower().indexOf("charset=");
            if (at >= 0)
                out.charset = value.mid(at + 8).replace('"', "").split(';').value(0).trimmed().toUpper();
        }
    }
    QByteArray body = data.mid(split + 4);
    // Line breaks are removed before base64 decoding; any other transfer encoding keeps the bytes
    // as sent.
    if (encoding == "base64")
        body = QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
    out.body = decodeText(body, out.charset);
    return out;
}

} // namespace lanqi::test
