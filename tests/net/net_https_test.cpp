// Fetches over https against a loopback TLS server: a certificate the test's
// own authority issued is taken, one signed by itself is refused with a reason,
// a step down from https to http is refused, and a program that fetched over
// https says nothing on stderr from start to end, its shutdown included.
#include "net/fetch.h"
#include "support/files.h"
#include "support/loopbackhttp.h"
#include "support/testcerts.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <optional>

using namespace lanqi;
using test::LoopbackHttp;
using test::TestCertificates;

namespace {

// An https server with two pages: "/" answers "secure", "/down" sends the
// client to `downTo` (an http address).
class LoopbackHttps : public QSslServer {
public:
    LoopbackHttps(const QString &certificateFile, const QString &keyFile, const QByteArray &downTo = {})
        : m_downTo(downTo)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(QSslCertificate(test::readBytes(certificateFile), QSsl::Pem));
        c.setPrivateKey(QSslKey(test::readBytes(keyFile), QSsl::Rsa, QSsl::Pem));
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(c);
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serve(s);
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    int requests = 0;

private:
    void serve(QTcpSocket *s)
    {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            m_buffer[s] += s->readAll();
            if (!m_buffer[s].contains("\r\n\r\n"))
                return;
            ++requests;
            const bool down = m_buffer.take(s).startsWith("GET /down ");
            s->write(down ? "HTTP/1.1 302 Found\r\nLocation: " + m_downTo + "\r\nContent-Length: 0\r\n\r\n"
                          : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\n"
                                       "Connection: close\r\n\r\nsecure"));
            s->disconnectFromHost();
        });
    }

    QByteArray m_downTo;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

std::optional<FetchResult> fetchNow(const QUrl &url)
{
    QObject context;
    std::optional<FetchResult> result;
    fetchPage(url, &context, [&](const FetchResult &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return std::nullopt;
    return result;
}

// The authority the tests trust, for the whole process: the test's doing, not
// the program's, which keeps the system's list and its checks.
void trust(const TestCertificates &certs)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificates(QSslCertificate::fromPath(certs.caFile));
    QSslConfiguration::setDefaultConfiguration(c);
}

QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }

// A whole application's life: https fetches, one that works and one that
// cannot connect, then the application goes. Qt's messages of all that time,
// the shutdown's included, are kept in g_messages.
bool runHttpsApplication(int argc, char **argv, const TestCertificates &certs)
{
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    trust(certs);
    qInstallMessageHandler(&keepMessage);
    bool fetched = false;
    {
        LoopbackHttps server(certs.certificateFile, certs.keyFile);
        const auto ok = fetchNow(QUrl(server.url(QStringLiteral("/"))));
        const auto refused = fetchNow(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(test::closedPort())));
        fetched = ok && ok->ok() && ok->body == "secure" && refused && !refused->ok();
    }
    return fetched;
}

} // namespace

class NetHttpsTest : public QObject {
    Q_OBJECT
public:
    explicit NetHttpsTest(const TestCertificates &certs)
        : certs(certs)
    { }

private Q_SLOTS:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        trust(certs);
    }

    void fetch_takesATrustedCertificateAndRefusesOneSignedByItself()
    {
        LoopbackHttps good(certs.certificateFile, certs.keyFile);
        const auto ok = fetchNow(QUrl(good.url(QStringLiteral("/"))));
        QVERIFY(ok);
        QVERIFY2(ok->ok(), qPrintable(ok->error));
        QCOMPARE(ok->body, QByteArray("secure"));

        LoopbackHttps self(certs.selfSignedFile, certs.selfSignedKeyFile);
        const auto refused = fetchNow(QUrl(self.url(QStringLiteral("/"))));
        QVERIFY(refused);
        QCOMPARE(refused->error, QStringLiteral("无法和服务器建立可信的加密连接"));
        QCOMPARE(self.requests, 0);
    }

    void fetch_refusesARedirectFromHttpsDownToHttp()
    {
        LoopbackHttp plain;
        plain.page(QStringLiteral("/"), "plain");
        LoopbackHttps server(certs.certificateFile, certs.keyFile, plain.url(QStringLiteral("/")).toLatin1());
        const auto result = fetchNow(QUrl(server.url(QStringLiteral("/down"))));
        QVERIFY(result);
        QCOMPARE(result->error, QStringLiteral("页面从加密连接转向了不加密的地址"));
        QVERIFY(plain.requests.isEmpty());
    }

private:
    TestCertificates certs;
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    std::optional<TestCertificates> certs;
    {
        // Nothing of TLS is touched here, so the first use of it is the
        // application's below.
        QCoreApplication app(argc, argv);
        certs = TestCertificates::make(dir.path());
    }
    if (!certs) {
        std::fprintf(stderr, "SKIP: openssl is not installed\n");
        return 0;
    }

    // First an application of its own, from start to end: the warning that
    // every https fetch used to leave came as the application went.
    const bool fetched = runHttpsApplication(argc, argv, *certs);
    qInstallMessageHandler(nullptr);
    int failures = 0;
    if (!fetched) {
        std::fprintf(stderr, "FAIL: the https fetches of the first application did not end as they should\n");
        ++failures;
    }
    for (const QString &m : std::as_const(g_messages)) {
        std::fprintf(stderr, "FAIL: Qt said: %s\n", qPrintable(m));
        ++failures;
    }

    QCoreApplication app(argc, argv);
    NetHttpsTest test(*certs);
    return QTest::qExec(&test, argc, argv) + failures;
}

#include "net_https_test.moc"
