// lanqi-cli render: the description modules as JPEG pictures, headless, and
// the exit codes of what it refuses.
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"

#include "support/clirun.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;

namespace {

// Stands in for the shop's asset host with the one rule of its stylesheet
// that decides the picture's width: the body has no margin.
lanqi::test::LoopbackHttp::Route bodyWithoutMargin()
{
    // Every path on the server that has no route of its own gets this stylesheet, through
    // fallback() in initTestCase.
    return {.contentType = "text/css", .body = "body { margin: 0; padding: 0; }"};
}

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
    // The server is set as the asset host in the settings, so the pages load their stylesheet from
    // it.
    lanqi::test::LoopbackHttp m_styles;
    // The path of the 120×90 sample PNG that replaces every picture address in the data files.
    QString m_picture;
};

void CliRenderTest::initTestCase()
{
    QSettings ini(m_dir.filePath(QStringLiteral("lanqi.ini")), QSettings::IniFormat);
    m_styles.fallback(bodyWithoutMargin());
    // url({}) is the server's base address.
    ini.setValue(QStringLiteral("preview/assetHost"), m_styles.url({}));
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

// The file is named after the module, so rows for different modules do not overwrite each other.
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
    // With --quality 100, every entry in the luminance quantisation table is 1. The row without
    // --quality expects some entry above 1.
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
    // 752 is the layout width, with the body margin taken away by the served stylesheet.
    QCOMPARE(picture.width(), 752);
    QVERIFY(picture.height() > 400);
    // jpegLuminanceTable reads the 64 luminance quantisation values from the written file, and
    // they are compared with 64 ones.
    QCOMPARE(test::jpegLuminanceTable(out) == QList<int>(64, 1), finest);

    // The picture in the work folder is this one; the one it replaced (the
    // previous row's) is removed once the command has returned.
    const QDir work(m_dir.filePath(QStringLiteral("work")));
    // The picture kept in the work folder has the same size as the JPEG that was written.
    QCOMPARE(QImageReader(work.filePath(QStringLiteral("描述图片.bmp"))).size(), picture.size());
    // QTRY_COMPARE retries because the earlier picture may still exist for a moment after the
    // command returns. Hidden files are listed too, so a leftover from the replacement would show
    // up here.
    QTRY_COMPARE(work.entryList({QStringLiteral("描述图片*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("描述图片.bmp")});
}

void CliRenderTest::render_errorsHaveTheirExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("never.jpg");
    // THREE is replaced with a three-line data file before the run. sizechart refuses that file
    // with exit 1.
    QTest::newRow("refused file") << QStringList{QStringLiteral("render"), QStringLiteral("sizechart"),
                                                 QStringLiteral("THREE"), QStringLiteral("-o"), out}
                                  << 1 << QStringLiteral("你导入的数据非规格表生成数据或数据已损坏！");
    // The message is empty, and every string contains the empty string, so only exit code 2 is
    // checked for this row.
    QTest::newRow("no module") << QStringList{QStringLiteral("render")} << 2 << QString();
    QTest::newRow("unknown module") << QStringList{QStringLiteral("render"), QStringLiteral("nosuch"),
                                                   QStringLiteral("-o"), out}
                                    << 2 << QStringLiteral("nosuch");
    // switch3 renders no picture, so asking for one is a usage error that names the module.
    QTest::newRow("module without picture")
        << QStringList{QStringLiteral("render"), QStringLiteral("switch3"), QStringLiteral("-o"), out} << 2
        << QStringLiteral("switch3");
    QTest::newRow("no output") << QStringList{QStringLiteral("render"), QStringLiteral("desc1")} << 2
                               << QStringLiteral("-o");
    // A data file that does not exist exits 2, and the message names its path.
    QTest::newRow("missing file") << QStringList{QStringLiteral("render"), QStringLiteral("desc1"),
                                                 QStringLiteral("/nonexistent/d.clc"), QStringLiteral("-o"), out}
                                  << 2 << QStringLiteral("/nonexistent/d.clc");
    // Found out once the picture is taken, by the process that took it.
    QTest::newRow("output folder missing")
        << QStringList{QStringLiteral("render"), QStringLiteral("sizechart"), QStringLiteral("-o"),
                       QStringLiteral("/nonexistent/s.jpg")}
        << 2 << QStringLiteral("无法写入文件：/nonexistent/s.jpg");
    // A quality that is not a number exits 2, and the message names the value given.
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
    // Every row writes the three-line file, but only rows containing THREE use it.
    QVERIFY(writeDataFile(three, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    args.replaceInStrings(QStringLiteral("THREE"), three);
    const Run r = cli(args + common());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // never.jpg is a relative name, checked against the test process's working directory.
    QVERIFY(!QFile::exists(QStringLiteral("never.jpg")));
}

LANQI_CORE_TEST_MAIN(CliRenderTest)

#include "cli_render_test.moc"
