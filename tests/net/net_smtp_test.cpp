// The feedback mail's connection against loopback mail servers: a login goes
// only over TLS that the server's certificate vouches for, whether TLS comes by
// STARTTLS or from the first byte; every server that would let it pass in the
// clear, or with a certificate nobody issued, gets nothing at all.
#include "core/settings.h"
#include "net/feedbackmail.h"
#include "net/smtpsend.h"
#include "support/loopbacksmtp.h"
#include "support/testcerts.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace lanqi;
using test::LoopbackSmtp;
using test::TestCertificates;

namespace {
// These are the only credentials the loopback server accepts, and the mail carries them only in
// rows where login is true; the server keeps every password it receives, so a refusing row can
// check that none arrived.
const QByteArray User = "tovrik";
const QByteArray Password = "secret-0123";

// Selects the certificate the loopback server presents. None sets no certificate or key file,
// Issued uses the pair that chains to certs.caFile (which the client is given), and SelfSigned
// uses a pair that CA did not issue. The data table stores it as an int.
enum Certificate { None, Issued, SelfSigned };
} // namespace

// Each test makes one real SmtpSend or feedbackMail call, either against a LoopbackSmtp on a fresh
// port or against a temporary settings file. It then checks both what the client reports and what
// the server recorded.
class NetSmtpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A QSKIP here skips every row of the class, because the TLS rows need both a TLS backend and
    // the generated certificate files.
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS in this Qt");
        // make writes the CA, the issued pair and the self-signed pair into dir, which lives as
        // long as the test object, so the files stay for every row. An empty result means they
        // could not be made.
        const auto made = TestCertificates::make(dir.path());
        if (!made)
            QSKIP("openssl is not installed");
        certs = *made;
    }

    // clang-format off
    void send_loginOnlyOverVerifiedTls_data()
    {
        // The columns up to requireTls set up the server and the client; outcome and overTls are
        // what must come out, and overTls is checked only when outcome is Sent.
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("offerStartTls");
        QTest::addColumn<int>("certificate"); // what the server presents
        QTest::addColumn<QByteArray>("startTlsAnswer");
        QTest::addColumn<bool>("serverSmtps");
        QTest::addColumn<bool>("clientSmtps");
        QTest::addColumn<bool>("requireTls");
        QTest::addColumn<SmtpSend::Outcome>("outcome");
        QTest::addColumn<bool>("overTls"); // of the mail that arrived
        // These are the two replies the server can give to STARTTLS. A 454 refusal must end the
        // send rather than let the client carry on in the clear.
        const QByteArray ok = "220 Ready to start TLS";
        const QByteArray busy = "454 TLS not available due to temporary reason";
        using O = SmtpSend::Outcome;
        QTest::newRow("STARTTLS granted") << true << true << int(Issued) << ok << false << false << false << O::Sent << true;
        QTest::newRow("smtps") << true << false << int(Issued) << ok << true << true << false << O::Sent << true;
        QTest::newRow("no STARTTLS offered") << true << false << int(None) << ok << false << false << false << O::NoEncryption << false;
        QTest::newRow("STARTTLS answered 454") << true << true << int(Issued) << busy << false << false << false << O::NoEncryption << false;
        // The server holds a usable certificate but does not advertise STARTTLS, and the client
        // must treat this exactly like a server with no TLS at all.
        QTest::newRow("STARTTLS struck from the offer") << true << false << int(Issued) << ok << false << false << false << O::NoEncryption << false;
        QTest::newRow("self-signed over STARTTLS") << true << true << int(SelfSigned) << ok << false << false << false << O::CertificateRefused << false;
        QTest::newRow("self-signed over smtps") << true << false << int(SelfSigned) << ok << true << true << false << O::CertificateRefused << false;
        // The client expects TLS from the first byte but the server speaks plain SMTP, so the
        // handshake never completes; the expected result is NoEncryption, not a certificate error.
        QTest::newRow("smtps to a server in the clear") << true << false << int(None) << ok << false << true << false << O::NoEncryption << false;
        QTest::newRow("no login goes in the clear") << false << false << int(None) << ok << false << false << false << O::Sent << false;
        // With nothing secret to protect, the client still upgrades when STARTTLS is offered, so
        // the mail arrives with overTls true.
        QTest::newRow("no login takes TLS when offered") << false << true << int(Issued) << ok << false << false << false << O::Sent << true;
        // requireTls makes even a send without a login demand TLS, so a plain server gets nothing.
        QTest::newRow("no login, TLS required") << false << false << int(None) << ok << false << false << true << O::NoEncryption << false;
    }
    // clang-format on
    void send_loginOnlyOverVerifiedTls()
    {
        QFETCH(bool, login);
        QFETCH(bool, offerStartTls);
        QFETCH(int, certificate);
        QFETCH(QByteArray, startTlsAnswer);
        QFETCH(bool, serverSmtps);
        QFETCH(bool, clientSmtps);
        QFETCH(bool, requireTls);
        QFETCH(SmtpSend::Outcome, outcome);
        QFETCH(bool, overTls);

        LoopbackSmtp::Options o;
        o.user = User;
        o.password = Password;
        o.offerStartTls = offerStartTls;
        // With None, neither file is set, so the server has no certificate to offer TLS with.
        if (certificate == Issued) {
            o.certificateFile = certs.certificateFile;
            o.keyFile = certs.keyFile;
        } else if (certificate == SelfSigned) {
            o.certificateFile = certs.selfSignedFile;
            o.keyFile = certs.selfSignedKeyFile;
        }
        o.startTlsAnswer = startTlsAnswer;
        o.implicitTls = serverSmtps;
        LoopbackSmtp server(o);

        OutgoingMail mail;
        mail.host = QStringLiteral("127.0.0.1");
        mail.port = server.port();
        mail.implicitTls = clientSmtps;
        mail.requireTls = requireTls;
        // caFile is the only trust the client is given. The rows expect an Issued certificate
        // (which chains to it) to give Sent, and a SelfSigned one to give CertificateRefused.
        mail.caFile = certs.caFile;
        // This is below the spy's 15000 ms wait, so a stalled connection should end through
        // SmtpSend's own timeout before the spy gives up.
        mail.timeoutMs = 10000;
        // Credentials are set only in login rows; with an empty user, the rows expect no AUTH.
        if (login) {
            mail.user = QString::fromLatin1(User);
            mail.password = QString::fromLatin1(Password);
        }
        mail.from = QStringLiteral("tovrik@mail.example");
        mail.to = QStringLiteral("maker@mail.example");
        mail.message = "Subject: hi\r\n\r\nhello\r\n";

        SmtpSend send;
        QSignalSpy finished(&send, &SmtpSend::finished);
        QVERIFY(send.start(mail));
        QVERIFY(finished.wait(15000));
        // The first argument of finished is the Outcome and the last is a text, which is printed
        // when the outcome differs.
        const auto got = finished.first().first().value<SmtpSend::Outcome>();
        QVERIFY2(got == outcome, qPrintable(finished.first().last().toString()));
        // Every row expects exactly one connection, so a TLS failure must not lead to a second
        // attempt in the clear.
        QCOMPARE(server.connections, 1);
        if (outcome == SmtpSend::Outcome::Sent) {
            QCOMPARE(server.mails.size(), 1);
            QCOMPARE(server.mails.first().overTls, overTls);
            QCOMPARE(server.mails.first().data, mail.message);
            // loggedIn must follow login exactly, and loginOverTls shows that AUTH came only after
            // the TLS handshake.
            QCOMPARE(server.loggedIn, login);
            if (login)
                QVERIFY(server.loginOverTls);
        } else {
            // Not the login, not the mail, not even its envelope.
            QVERIFY(server.mails.isEmpty());
            // verbs holds every command the server received, so the absence of AUTH and MAIL shows
            // the client stopped before the login and before the envelope.
            QVERIFY(server.passwordsSeen.isEmpty());
            QVERIFY2(!server.verbs.contains(QStringLiteral("AUTH")) && !server.verbs.contains(QStringLiteral("MAIL")),
                     qPrintable(server.verbs.join(u' ')));
        }
    }

    void feedbackMail_choosesTlsFromTheSettings_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("smtps");
        // Ports 25 and 587 with auto or no mode mean STARTTLS, and 465 under auto means smtps. An
        // explicit mode overrides the port in both directions.
        QTest::newRow("port 25") << "25"
                                 << "auto" << false;
        QTest::newRow("port 587") << "587"
                                  << "" << false;
        QTest::newRow("port 465") << "465"
                                  << "auto" << true;
        QTest::newRow("smtps on another port") << "2465"
                                               << "smtps" << true;
        QTest::newRow("STARTTLS on 465") << "465"
                                         << "STARTTLS" << false;
    }
    void feedbackMail_choosesTlsFromTheSettings()
    {
        QFETCH(QString, port);
        QFETCH(QString, mode);
        QTemporaryDir settings;
        // The settings go to a file in a temporary folder, so the user's real settings are never
        // read or changed.
        Settings::setFile(settings.filePath(QStringLiteral("lanqi.ini")));
        Settings::setText(keys::MailPort, port);
        // In the port 587 row the mode key is never written, which checks what feedbackMail does
        // when the key is absent.
        if (!mode.isEmpty())
            Settings::setText(keys::MailTlsMode, mode);
        const auto mail = feedbackMail(0, QStringLiteral("s"), QStringLiteral("b"));
        // The file is cleared before any check, because a failing QVERIFY returns early and would
        // otherwise leave this file set for later tests.
        Settings::setFile(QString());
        QVERIFY(mail);
        QCOMPARE(mail->port, port.toInt());
        QTEST(mail->implicitTls, "smtps");
        // No user key is written, so this pins the user feedbackMail takes when the settings hold
        // none.
        QCOMPARE(mail->user, QStringLiteral("tovrik"));
    }

private:
    // Keeps the generated certificate files on disk for the whole run; certs only holds their
    // paths.
    QTemporaryDir dir;
    TestCertificates certs;
};

LANQI_CORE_TEST_MAIN(NetSmtpTest)
#include "net_smtp_test.moc"
