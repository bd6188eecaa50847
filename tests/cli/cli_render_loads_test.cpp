// lanqi-cli render with pages that cannot be pictured or load only in part:
// a failure is a non-zero exit with its message and no picture; a page taken
// at the load deadline is a picture, with the missing addresses on stderr.
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "support/clirun.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;
using lanqi::test::LoopbackHttp;

namespace {

using Run = lanqi::test::CliRun;
using lanqi::test::cli;

} // namespace

class CliRenderLoadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unpicturablePageFailsAndKeepsThePreviousPicture_data();
    void unpicturablePageFailsAndKeepsThePreviousPicture();
    void pageTakenAtTheDeadlineNamesWhatIsMissing();

private:
    // 描述一's defaults with the first text replaced and every picture
    // address pointing at `picture`.
    QString dataFile(const QString &firstText, const QString &picture);
    QStringList common() const;

    // This folder is made once for the whole class. It holds the settings, the sample picture, the
    // work folder and a desc1.clc file that each dataFile call overwrites.
    QTemporaryDir m_dir;
    // A single server serves every test function. Its /never.png route accepts the request but
    // never answers.
    LoopbackHttp m_http;
};

void CliRenderLoadsTest::initTestCase()
{
    QVERIFY(m_http.listening());
    LoopbackHttp::Route silent;
    silent.silent = true; // a picture that never comes
    m_http.route(QStringLiteral("/never.png"), silent);
    QSettings ini(m_dir.filePath(QStringLiteral("lanqi.ini")), QSettings::IniFormat);
    // Not the loopback server: the shop's own host is answered from within.
    ini.setValue(QStringLiteral("preview/assetHost"), QStringLiteral("http://127.0.0.1:9"));
    // Two seconds is the load deadline that the partial render reports in its "2 秒内没有加载完" message.
    ini.setValue(QStringLiteral("render/loadTimeoutSeconds"), QStringLiteral("2"));
    // The settings are flushed to disk before any CLI child process reads them.
    ini.sync();
    QImage sample(120, 90, QImage::Format_RGB32);
    sample.fill(QColor(0x33, 0x99, 0xCC));
    QVERIFY(sample.save(m_dir.filePath(QStringLiteral("sample.png"))));
}

QStringList CliRenderLoadsTest::common() const
{
    return {QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("lanqi.ini")), QStringLiteral("--work-dir"),
            m_dir.filePath(QStringLiteral("work"))};
}

QString CliRenderLoadsTest::dataFile(const QString &firstText, const QString &picture)
{
    // Lines starting with http are treated as picture addresses and replaced. An empty firstText
    // keeps the module's default first line.
    const Module *m = findModule(QStringLiteral("desc1"));
    QStringList lines = exportLines(*m, defaultValues(*m));
    for (auto &line : lines)
        if (line.startsWith(QStringLiteral("http")))
            line = picture;
    if (!firstText.isEmpty())
        lines[0] = firstText;
    const QString path = m_dir.filePath(QStringLiteral("desc1.clc"));
    writeDataFile(path, lines);
    return path;
}

void CliRenderLoadsTest::unpicturablePageFailsAndKeepsThePreviousPicture_data()
{
    const QString refused = lanqi::test::closedAddress(QStringLiteral("/gone.htm"));

    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The page's script leaves for a closed address. The render fails with exit 2, and the message
    // names that address on the line after the text.
    QTest::newRow("leaves for an unreachable page")
        << QStringLiteral("<script>location.href = '%1';</script>").arg(refused)
        << QStringLiteral("页面没有打开，没有生成图片。\n地址：") + refused;
    // A page 70000 pixels tall is more than the 65535-pixel limit of a JPEG, so no picture can be
    // made.
    QTest::newRow("taller than a JPEG") << QStringLiteral("<div style=\"height:70000px\"></div>")
                                        << QStringLiteral("超过了 JPEG 图片的最大宽度和高度 65535 像素");
}

void CliRenderLoadsTest::unpicturablePageFailsAndKeepsThePreviousPicture()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Known bytes are written where the work folder's picture sits. The final read proves that a
    // failed render leaves that file as it was.
    const QString bmp = m_dir.filePath(QStringLiteral("work/描述图片.bmp"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("work"))));
    {
        QFile f(bmp);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("the picture of the last render");
    }
    const QString out = m_dir.filePath(QStringLiteral("never.jpg"));
    const Run r
        = cli(QStringList{QStringLiteral("render"), QStringLiteral("desc1"),
                          dataFile(text, m_dir.filePath(QStringLiteral("sample.png"))), QStringLiteral("-o"), out}
              + common());
    // Both failures exit 2, and no output file is created.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
    QFile f(bmp);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the picture of the last render"));
}

void CliRenderLoadsTest::pageTakenAtTheDeadlineNamesWhatIsMissing()
{
    // The data file's pictures all point at the route that never answers, so the page can only be
    // taken at the 2-second deadline.
    const QString never = m_http.url(QStringLiteral("/never.png"));
    const QString out = m_dir.filePath(QStringLiteral("partial.jpg"));
    const Run r = cli(QStringList{QStringLiteral("render"), QStringLiteral("desc1"), dataFile(QString(), never),
                                  QStringLiteral("-o"), out}
                      + common());
    // The partial page still gives a picture and exit 0. stderr names the address that never
    // loaded.
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(never) && r.err.contains(QStringLiteral("2 秒内没有加载完")), qPrintable(r.err));
    // This bounds the whole run, so a render that waited on the silent picture far past the
    // deadline would fail the test.
    QVERIFY2(r.ms < 60000, qPrintable(QString::number(r.ms)));
    // The width is the same 752-pixel layout width checked in cli_render_test.
    QCOMPARE(QImageReader(out).size().width(), 752);
}

LANQI_CORE_TEST_MAIN(CliRenderLoadsTest)

#include "cli_render_loads_test.moc"
