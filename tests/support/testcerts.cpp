#include "support/testcerts.h"

#include <QFile>
#include <QProcess>

namespace lanqi::test {

namespace {
// True only when openssl starts within 10 s and ends within 60 s, exiting normally with code 0;
// its error output goes to the test's own.
bool openssl(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForStarted(10000) && p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
           && p.exitCode() == 0;
}

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

std::optional<TestCertificates> TestCertificates::make(const QString &dir)
{
    TestCertificates c;
    c.caFile = dir + QStringLiteral("/ca.pem");
    const QString caKey = dir + QStringLiteral("/ca-key.pem");
    c.certificateFile = dir + QStringLiteral("/server.pem");
    c.keyFile = dir + QStringLiteral("/server-key.pem");
    c.selfSignedFile = dir + QStringLiteral("/self.pem");
    c.selfSignedKeyFile = dir + QStringLiteral("/self-key.pem");
    const QString request = dir + QStringLiteral("/server.csr");
    const QString extensions = dir + QStringLiteral("/server.ext");
    // Each certificate gets a fresh 2048-bit RSA key, stored unencrypted (-nodes) so the servers
    // load it without a pass phrase, valid for two days.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                             QStringLiteral("-days"), QStringLiteral("2")};
    const QString host = QStringLiteral("/CN=127.0.0.1");
    const QString altName = QStringLiteral("subjectAltName=IP:127.0.0.1");

    const bool ok
        = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
                  + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=lanqi test authority"),
                                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                                QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), c.caFile})
          && openssl(QStringList{QStringLiteral("req")} + newKey
                     + QStringList{QStringLiteral("-subj"), host, QStringLiteral("-keyout"), c.keyFile,
                                   QStringLiteral("-out"), request})
          && writeFile(extensions, (altName
                                    + QStringLiteral("\nbasicConstraints=CA:FALSE\n"
                                                     "extendedKeyUsage=serverAuth\n"))
                                       .toLatin1())
          && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                      QStringLiteral("-CA"), c.caFile, QStringLiteral("-CAkey"), caKey,
                      QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), c.certificateFile})
          && openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
                     + QStringList{QStringLiteral("-subj"), host, QStringLiteral("-addext"), altName,
                                   QStringLiteral("-keyout"), c.selfSignedKeyFile, QStringLiteral("-out"),
                                   c.selfSignedFile});
    if (!ok)
        return std::nullopt;
    return c;
}

} // namespace lanqi::test
