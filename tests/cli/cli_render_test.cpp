// lanqi-cli render: the description modules as JPEG pictures, headless, and
// the exit codes of what it refuses.
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"

#include "support/clirun.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;

namespace {

// Stands in for the shop's asset host: every request gets the one rule of the
// shop's global stylesheet that decides the layout width, the body's margin.
// Without it the browser's default margin pushes the 750-pixel description
// past the 752-pixel layout width.
class StyleServer : public QObject {
public:
    StyleServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &StyleServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n"))
                    return;
                const QByteArray body = "body { margin: 0; padding: 0; }";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
};

using Run = lanqi::test::CliRun;
using lanqi::test::cli;

} // namespace

class CliRenderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void render_writesAJpegAtTheLayoutWidth_data();
    void render_writesAJpegAtTheLayoutWidth();
    void render_errorsHaveTheirExitCodes_data();
    void render_errorsHaveTheirExitCodes();

private:
    // The module's defaults as a data file, every picture a local file.
    QString dataFile(const QString &id);
    QStringList common() const;

    QTemporaryDir m_dir;
    StyleServer m_styles;
    QString m_picture;
};

void CliRenderTest::initTestCase()
{
    QSettings ini(m_dir.filePath(QStringLiteral("lanqi.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("preview/assetHost"), m_styles.url());
    ini.sync();
    m_picture = m_dir.filePath(QStringLiteral("sample.png"));
    QImage sample(120, 90, QImage::Format_RGB32);
    sample.fill(QColor(0x33, 0x99, 0xCC));
    QVERIFY(sample.save(m_picture));
}

QStringList CliRenderTest::common() const
{
    return {QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("lanqi.ini")), QStringLiteral("--work-dir"),
            m_dir.filePath(QStringLiteral("work"))};
}

QString CliRenderTest::dataFile(const QString &id)
{
    const Module *m = findModule(id);
    QStringList lines = exportLines(*m, defaultValues(*m));
    for (auto &line : lines)
        if (line.startsWith(QStringLiteral("http")))
            line = m_picture;
    const QString path = m_dir.filePath(id + QStringLiteral(".clc"));
    writeDataFile(path, lines);
    return path;
}

void CliRenderTest::render_writesAJpegAtTheLayoutWidth_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("quality");
    QTest::addColumn<bool>("finest"); // all quantisation steps 1
    QTest::newRow("desc1 at 100") << QStringLiteral("desc1")
                                  << QStringList{QStringLiteral("--quality"), QStringLiteral("100")} << true;
    QTest::newRow("sizechart at the start value") << QStringLiteral("sizechart") << QStringList() << false;
}

void CliRenderTest::render_writesAJpegAtTheLayoutWidth()
{
    QFETCH(QString, id);
    QFETCH(QStringList, quality);
    QFETCH(bool, finest);
    const QString out = m_dir.filePath(id + QStringLiteral(".jpg"));
    const Run r
        = cli(QStringList{QStringLiteral("render"), id, dataFile(id), QStringLiteral("-o"), out} + quality + common());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A picture of a page that loaded whole: nothing to say, and the browser
    // engine says nothing of how it started either.
    QCOMPARE(r.err, QString());

    QImageReader reader(out);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage picture = reader.read();
    QCOMPARE(picture.width(), 752);
    QVERIFY(picture.height() > 400);
    QCOMPARE(test::jpegLuminanceTable(out) == QList<int>(64, 1), finest);
}

void CliRenderTest::render_errorsHaveTheirExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("never.jpg");
    QTest::newRow("refused file") << QStringList{QStringLiteral("render"), QStringLiteral("sizechart"),
                                                 QStringLiteral("THREE"), QStringLiteral("-o"), out}
                                  << 1 << QStringLiteral("你导入的数据非规格表生成数据或数据已损坏！");
    QTest::newRow("no module") << QStringList{QStringLiteral("render")} << 2 << QString();
    QTest::newRow("unknown module") << QStringList{QStringLiteral("render"), QStringLiteral("nosuch"),
                                                   QStringLiteral("-o"), out}
                                    << 2 << QStringLiteral("nosuch");
    QTest::newRow("module without picture")
        << QStringList{QStringLiteral("render"), QStringLiteral("switch3"), QStringLiteral("-o"), out} << 2
        << QStringLiteral("switch3");
    QTest::newRow("no output") << QStringList{QStringLiteral("render"), QStringLiteral("desc1")} << 2
                               << QStringLiteral("-o");
    QTest::newRow("missing file") << QStringList{QStringLiteral("render"), QStringLiteral("desc1"),
                                                 QStringLiteral("/nonexistent/d.clc"), QStringLiteral("-o"), out}
                                  << 2 << QStringLiteral("/nonexistent/d.clc");
    QTest::newRow("bad quality") << QStringList{QStringLiteral("render"),    QStringLiteral("desc1"),
                                                QStringLiteral("-o"),        out,
                                                QStringLiteral("--quality"), QStringLiteral("high")}
                                 << 2 << QStringLiteral("high");
}

void CliRenderTest::render_errorsHaveTheirExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString three = m_dir.filePath(QStringLiteral("three.clc"));
    QVERIFY(writeDataFile(three, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    args.replaceInStrings(QStringLiteral("THREE"), three);
    const Run r = cli(args + common());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(QStringLiteral("never.jpg")));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CliRenderTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "cli_render_test.moc"
