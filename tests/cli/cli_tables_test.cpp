// lanqi-cli batch and lanqi-cli recover: a product table in, code, data files
// and pictures out; code in, a data file out; and the exit codes of both.
#include "core/datafile.h"
#include "core/textcodec.h"
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "support/clirun.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"
#include "support/workbooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;

namespace {

// Stands in for the shop's asset host with the one rule of its stylesheet
// that decides the picture's width: the body has no margin.
lanqi::test::LoopbackHttp::Route bodyWithoutMargin()
{
    return {.contentType = "text/css", .body = "body { margin: 0; padding: 0; }"};
}

using Run = lanqi::test::CliRun;
using lanqi::test::cli;

} // namespace

// Shares one temporary directory and one loopback HTTP server across its test functions;
// initTestCase writes lanqi.ini to point preview/assetHost at the server, and common() passes that
// ini and a work folder to the commands that take it. Files written by earlier test functions stay
// in the directory until the object is destroyed.
class CliTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QSettings ini(path(QStringLiteral("lanqi.ini")), QSettings::IniFormat);
        // Any request the server gets is answered with the margin-free stylesheet, whatever path
        // it asks for.
        m_styles.fallback(bodyWithoutMargin());
        // url({}) gives the server's base address, which rendered pages then use as their asset
        // host.
        ini.setValue(QStringLiteral("preview/assetHost"), m_styles.url({}));
        // Flushed to disk now, since the settings are read by child processes started later.
        ini.sync();
    }

    void batchWritesEveryRowButTheFailingOne()
    {
        // GB18030, as a spreadsheet program saves on a Chinese system; row 2
        // leaves a picture empty, which the carousel refuses.
        const QString table = path(QStringLiteral("carousel.csv"));
        // Row 1 quotes a URL holding a comma and a text with doubled quotes, so the parser must
        // keep "a=1,2" in one cell and turn each "" into one quote.
        QVERIFY(lanqi::test::writeBytes(
            table, encodeGb18030(QStringLiteral("图片宽度,图片1/地址,地址1\r\n"
                                                "1920,\"http://a.cn/1.jpg?a=1,2\",\"说\"\"好\"\"\"\r\n"
                                                "1600,,http://b.cn\r\n"
                                                "990,http://c.cn/3.jpg,http://c.cn\r\n"))));
        const QString out = path(QStringLiteral("carousel-out"));
        const Run r
            = cli(QStringList{QStringLiteral("batch"), QStringLiteral("carousel"), table, QStringLiteral("-o"), out}
                  + common());
        // One failed row makes the whole run exit 1, yet the other rows are still written.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("第 2 行（表格第 3 行）：你还未输入图片1/地址哦！")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("已完成 3/3 行")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("2 行已生成")), qPrintable(r.err));

        // Output files are named by data row number and module id; row 2 left no files behind.
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 (QStringList{"1-carousel.clc", "1-carousel.html", "3-carousel.clc", "3-carousel.html"}));
        // The expected output is built in this process by typing the first row into the same
        // fields, found by caption, and generating from those values.
        const Module &m = *findModule(QStringLiteral("carousel"));
        Values values = defaultValues(m);
        lanqi::test::typeIn(m, values, QStringLiteral("全屏轮播宽"), QStringLiteral("1920"));
        lanqi::test::typeIn(m, values, QStringLiteral("图片1"), QStringLiteral("http://a.cn/1.jpg?a=1,2"));
        lanqi::test::typeIn(m, values, QStringLiteral("地址1"), QStringLiteral("说\"好\""));
        // The HTML file must hold the generated code as UTF-8, and the .clc file the same bytes an
        // export of those values gives.
        QCOMPARE(QString::fromUtf8(lanqi::test::readBytes(out + QStringLiteral("/1-carousel.html"))),
                 generateCode(m, values).text);
        QCOMPARE(lanqi::test::readBytes(out + QStringLiteral("/1-carousel.clc")),
                 dataFileBytes(exportLines(m, values)));
    }

    void batchRendersEachRowAtTheLayoutWidth()
    {
        // Pictures on this machine, so the page does not wait for the web.
        const QString picture = path(QStringLiteral("sample.png"));
        // A 120×90 PNG on this machine, so rendering needs no network fetch for pictures.
        QImage sample(120, 90, QImage::Format_RGB32);
        sample.fill(Qt::darkCyan);
        QVERIFY(sample.save(picture));
        QString csv = QStringLiteral("RichTextBox1(15),RichTextBox11(53),RichTextBox11(54)\r\n");
        // Enough rows for both browsers of a two-job run to take several
        // pages one after the other.
        constexpr int rows = 8;
        // Row N gives text 款式N and the same picture path for both picture columns; %2 appears
        // twice so one argument fills both.
        for (int row = 1; row <= rows; ++row)
            csv += QStringLiteral("款式%1,%2,%2\r\n").arg(row).arg(picture);
        const QString table = path(QStringLiteral("desc1.csv"));
        // Written as UTF-8, unlike the GB18030 carousel table, so both encodings are read.
        QVERIFY(lanqi::test::writeBytes(table, csv.toUtf8()));
        const QString out = path(QStringLiteral("desc1-out"));
        const Run r
            = cli(QStringList{QStringLiteral("batch"), QStringLiteral("desc1"), table, QStringLiteral("-o"), out,
                              QStringLiteral("--render"), QStringLiteral("--quality"), QStringLiteral("90")}
                  + common());
        // Exit code 0 is required, with standard error printed when it is not.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QList<QImage> pictures;
        for (int row = 1; row <= rows; ++row) {
            QImageReader reader(QStringLiteral("%1/%2-desc1.jpg").arg(out).arg(row));
            // The reader must see a JPEG, and each picture must be 752 pixels wide and taller than
            // 400.
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            pictures << reader.read();
            QCOMPARE(pictures.last().width(), 752);
            QVERIFY(pictures.last().height() > 400);
            QVERIFY(QFile::exists(QStringLiteral("%1/%2-desc1.html").arg(out).arg(row)));
        }
        // The one browser showed each row's own page, not the one before it
        // again (each row's page has the same file name).
        for (int row = 1; row < rows; ++row)
            QVERIFY2(pictures.at(row) != pictures.at(row - 1), qPrintable(QString::number(row + 1)));
        // Standard error holds the command's own words: progress and summary,
        // none of the browser engine's notes on how it started.
        const QStringList said = r.err.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
        // Lines are split on CR or LF with empty pieces dropped; at least one line must remain,
        // and the loop below checks each against the two expected forms.
        QVERIFY(!said.isEmpty());
        for (const QString &line : said)
            QVERIFY2(line.startsWith(QStringLiteral("已完成 ")) || line.contains(QStringLiteral("行已生成到")),
                     qPrintable(r.err));

        // Two browsers at once, the second in a worker process, write the
        // very same pictures (a page taken before it had loaded came out
        // shorter), and the worker keeps quiet on standard error too.
        const QString two = path(QStringLiteral("desc1-two"));
        // Same table and quality as the first run, now with --jobs 2 and writing into a separate
        // folder.
        const Run r2 = cli(QStringList{QStringLiteral("batch"), QStringLiteral("desc1"), table, QStringLiteral("-o"),
                                       two, QStringLiteral("--render"), QStringLiteral("--quality"),
                                       QStringLiteral("90"), QStringLiteral("--jobs"), QStringLiteral("2")}
                           + common());
        QVERIFY2(r2.code == 0, qPrintable(r2.err));
        for (const QString &line : r2.err.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QStringLiteral("已完成 ")) || line.contains(QStringLiteral("行已生成到")),
                     qPrintable(r2.err));
        // The two runs must write the same file names and byte-identical files, pictures included.
        QCOMPARE(QDir(two).entryList(QDir::Files), QDir(out).entryList(QDir::Files));
        for (const QString &name : QDir(out).entryList(QDir::Files))
            QVERIFY2(lanqi::test::readBytes(two + u'/' + name) == lanqi::test::readBytes(out + u'/' + name), qPrintable(name));
    }

    // A workbook whose names are the seller's own: --print-map writes a
    // starting mapping, the seller completes it, and --map makes the rows.
    void batchFromAWorkbookThroughAMapFile()
    {
        const QString table = path(QStringLiteral("products.xlsx"));
        // Cells A1, B1 and A2 are shared strings 0, 1 and 2, giving headers 宝贝名称 and 售价 and the
        // value 春装; B2 holds 66 with style 1, whose built-in number format 2 shows two decimals,
        // hence 66.00 below.
        QVERIFY(lanqi::test::writeBytes(table, test::xlsxWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                   "<c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                                                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c>"
                                                   "<c r=\"B2\" s=\"1\"><v>66</v></c></row>",
                                                   "<si><t>宝贝名称</t></si><si><t>售价</t></si><si><t>春装</t></si>",
                                                   "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs>")));
        const QString out = path(QStringLiteral("mapped-out"));
        // Without a map the seller's header is an unknown column: exit 1, a hint to use
        // --print-map, and no output folder.
        const Run plain = cli({QStringLiteral("batch"), QStringLiteral("groupbuy"), table, QStringLiteral("-o"), out});
        QCOMPARE(plain.code, 1);
        QVERIFY2(plain.err.contains(QStringLiteral("未知的列名“宝贝名称”"))
                     && plain.err.contains(QStringLiteral("--print-map")),
                 qPrintable(plain.err));
        QVERIFY(!QFileInfo::exists(out));

        // --print-map takes no -o and writes the starting mapping to standard output.
        const Run start
            = cli({QStringLiteral("batch"), QStringLiteral("--print-map"), QStringLiteral("groupbuy"), table});
        QCOMPARE(start.code, 0);
        // The printed mapping pairs 宝贝名称 with the field 宝贝标题 and leaves 售价 blank after "= ".
        QVERIFY2(start.out.contains(QStringLiteral("\n宝贝名称 = 宝贝标题\n售价 = \n")), qPrintable(start.out));
        const QString map = path(QStringLiteral("groupbuy.map"));
        // The test completes the mapping by filling that blank with 宝贝现价 and saves it as UTF-8.
        QVERIFY(lanqi::test::writeBytes(
            map, QString(start.out).replace(QStringLiteral("售价 = "), QStringLiteral("售价 = 宝贝现价")).toUtf8()));

        const Run mapped = cli({QStringLiteral("batch"), QStringLiteral("groupbuy"), table, QStringLiteral("-o"), out,
                                QStringLiteral("--map"), map});
        QVERIFY2(mapped.code == 0, qPrintable(mapped.err));
        const QString html = QString::fromUtf8(lanqi::test::readBytes(out + QStringLiteral("/1-groupbuy.html")));
        QVERIFY(html.contains(QStringLiteral("春装")));
        QVERIFY(html.contains(QStringLiteral("66.00"))); // as the sheet shows it
    }

    // A legacy workbook is read in a process of its own: the good one gives
    // its rows, and one that makes the library crash (found by fuzzing) is a
    // refused table, not a crashed command.
    void batchReadsXlsInAHelperProcess()
    {
        const QString out = path(QStringLiteral("xls-out"));
        // The .xls files come from the source tree's tests/data folder rather than being written
        // by the test.
        const Run good = cli({QStringLiteral("batch"), QStringLiteral("groupbuy"),
                              QStringLiteral(LANQI_SOURCE_DIR "/tests/data/products.xls"), QStringLiteral("-o"), out});
        QVERIFY2(good.code == 0, qPrintable(good.err));
        QVERIFY(QString::fromUtf8(lanqi::test::readBytes(out + QStringLiteral("/2-groupbuy.html"))).contains(QStringLiteral("夏装")));
        // The price must appear exactly once in row 2's data file.
        QCOMPARE(lanqi::test::readBytes(out + QStringLiteral("/2-groupbuy.clc")).count("88.5"), 1);

        const QString never = path(QStringLiteral("damaged-out"));
        // A workbook the reader cannot handle is a table error with exit 2, and the output folder
        // is never created.
        const Run damaged
            = cli({QStringLiteral("batch"), QStringLiteral("groupbuy"),
                   QStringLiteral(LANQI_SOURCE_DIR "/tests/data/damaged.xls"), QStringLiteral("-o"), never});
        QCOMPARE(damaged.code, 2);
        QVERIFY2(damaged.err.contains(QStringLiteral("无法读取 Excel 工作簿（.xls）")), qPrintable(damaged.err));
        QVERIFY(!QFileInfo::exists(never));
    }

    // While another run holds the folder, a second one writes nothing.
    void batchRefusesAFolderInUse()
    {
        const QString out = path(QStringLiteral("busy-out"));
        QVERIFY(QDir().mkpath(out));
        // The lock is taken in this test process and held until the function returns, so the child
        // command finds the folder held for its whole run.
        BatchFolderLock other(out);
        QString error;
        QVERIFY(other.lock(&error));
        const QString table = path(QStringLiteral("busy.csv"));
        QVERIFY(lanqi::test::writeBytes(table, "宝贝标题\r\na\r\n"));
        const Run r = cli({QStringLiteral("batch"), QStringLiteral("groupbuy"), table, QStringLiteral("-o"), out});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("正在被另一次批量生成使用")), qPrintable(r.err));
        // Only the folder's listed files are counted, and there must be none.
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    }

    void batchErrorsHaveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A header with one data row that groupbuy accepts, used by the rows that test arguments
        // rather than the table.
        const QByteArray good = "宝贝标题\r\na\r\n";
        // Most errors here exit 2; an unknown column exits 1, and every row requires that nothing
        // is written.
        QTest::newRow("unknown column, nothing written")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT"} << QByteArray("宝贝标题,宝贝名字\r\na,b\r\n") << 1
            << "未知的列名“宝贝名字”";
        QTest::newRow("open quote") << QStringList{"groupbuy", "TABLE", "-o", "OUT"}
                                    << QByteArray("宝贝标题\r\n\"a\r\n") << 2 << "第 2 行开始";
        QTest::newRow("no output") << QStringList{"groupbuy", "TABLE"} << good << 2 << "-o";
        QTest::newRow("unknown module") << QStringList{"nosuch", "TABLE", "-o", "OUT"} << good << 2 << "nosuch";
        QTest::newRow("missing table") << QStringList{"groupbuy", "/nonexistent/t.csv", "-o", "OUT"} << good << 2
                                       << "/nonexistent/t.csv";
        QTest::newRow("no picture for this module")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--render"} << good << 2 << "groupbuy";
        QTest::newRow("quality without render")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--quality", "90"} << good << 2 << "--render";
        QTest::newRow("unknown option") << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--fast"} << good << 2
                                        << "--fast";
        QTest::newRow("jobs without render")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--jobs", "2"} << good << 2 << "--jobs";
        QTest::newRow("no such map") << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--map", "/nonexistent/m.txt"}
                                     << good << 2 << "/nonexistent/m.txt";
        // 10 << 20 is 10,485,760 bytes of 'q' in one cell, over the 65536 limit; the message
        // quotes only the first 40 characters followed by an ellipsis.
        QTest::newRow("a cell of 10 MB, quoted shortly")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT"} << "宝贝标题\r\n" + QByteArray(10 << 20, 'q') << 2
            << "单元格超过 65536 个字：“qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq…”";
        // A zip archive holding a worksheet with a DOCTYPE entity declaration is refused on that
        // declaration.
        QTest::newRow("a workbook with entity declarations")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT"}
            << test::zipped({{"xl/worksheets/sheet1.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><worksheet/>"}}) << 2
            << "实体声明";
    }

    void batchErrorsHaveTheirExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, table);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The table is always saved as errors.csv, so the zipped workbook row is told apart by its
        // bytes, not its file extension.
        const QString file = path(QStringLiteral("errors.csv"));
        const QString out = path(QStringLiteral("never"));
        QVERIFY(lanqi::test::writeBytes(file, table));
        // TABLE and OUT in the row's arguments are replaced by real paths; other arguments, such
        // as the /nonexistent paths, stay as written.
        args.replaceInStrings(QStringLiteral("TABLE"), file);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        const Run r = cli(QStringList{QStringLiteral("batch")} + args + common());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The error text must stay under 600 characters, which the 10 MB cell row depends on.
        QVERIFY(r.err.size() < 600);
        // The output folder must never exist, whatever the failure.
        QVERIFY(!QFileInfo::exists(out));
    }

    void recoverWritesTheDataFileTheCodeCameFrom()
    {
        const Module &m = *findModule(QStringLiteral("hot8"));
        Values values = defaultValues(m);
        // Text fields get "·改" appended to their default, while colour fields keep their defaults.
        for (const auto &name : m.lines)
            if (m.field(name)->kind != FieldKind::Colour)
                lanqi::test::typeIn(m, values, name, values.value(name) + QStringLiteral("·改"));
        const QString code = path(QStringLiteral("hot8.txt"));
        // As a text editor on a Chinese system saves it, with a line end added.
        QVERIFY(lanqi::test::writeBytes(code, encodeGb18030(generateCode(m, values).text + QStringLiteral("\r\n"))));
        const QString data = path(QStringLiteral("hot8.clc"));
        const Run r = cli({QStringLiteral("recover"), QStringLiteral("hot8"), code, QStringLiteral("-o"), data});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The recovered data file must match, byte for byte, what exporting the same values gives.
        QCOMPARE(lanqi::test::readBytes(data), dataFileBytes(exportLines(m, values)));
    }

    void recoverErrorsHaveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // CODE is always groupbuy's default code, so recovering it as switch3 finds no match and
        // exits 1.
        QTest::newRow("another module's code")
            << QStringList{"switch3", "CODE", "-o", "OUT"} << 1 << "代码与“3图切换”的模板对不上";
        QTest::newRow("no output") << QStringList{"switch3", "CODE"} << 2 << "-o";
        // Without a code file the message shows the usage line.
        QTest::newRow("no code file") << QStringList{"switch3"} << 2 << "recover ID CODEFILE";
        QTest::newRow("missing code file")
            << QStringList{"switch3", "/nonexistent/c.txt", "-o", "OUT"} << 2 << "/nonexistent/c.txt";
        QTest::newRow("unknown module") << QStringList{"nosuch", "CODE", "-o", "OUT"} << 2 << "nosuch";
        // The window's cap, told before a byte is read.
        QTest::newRow("a code file past the cap") << QStringList{"groupbuy", "BIG", "-o", "OUT"} << 2
                                                  << "文件过大（超过16MB），不是模块生成的代码，无法载入！";
        QTest::newRow("diy without its package") << QStringList{"diy", "CODE", "-o", "OUT"} << 2 << "--package";
    }

    void recoverErrorsHaveTheirExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Module &groupbuy = *findModule(QStringLiteral("groupbuy"));
        const QString file = path(QStringLiteral("groupbuy.txt"));
        // groupbuy's default code, written as UTF-8, serves as the CODE file for every row.
        QVERIFY(lanqi::test::writeBytes(file, generateCode(groupbuy, defaultValues(groupbuy)).text.toUtf8()));
        const QString big = path(QStringLiteral("big.txt"));
        {
            QFile f(big);
            // resize makes the file one byte over MaxCodeSize without writing content; the block
            // closes the file before the command opens it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(MaxCodeSize + 1));
        }
        const QString out = path(QStringLiteral("never.clc"));
        // BIG, CODE and OUT are replaced in the row's arguments; BIG is the oversized file above.
        args.replaceInStrings(QStringLiteral("BIG"), big);
        args.replaceInStrings(QStringLiteral("CODE"), file);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        const Run r = cli(QStringList{QStringLiteral("recover")} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The data file must not be created, whatever the failure.
        QVERIFY(!QFile::exists(out));
    }

private:
    // All test files sit inside m_dir, which lasts as long as the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The settings file carries the asset host written in initTestCase, and --work-dir points at a
    // folder inside the same temporary directory.
    QStringList common() const
    {
        return {QStringLiteral("--settings"), path(QStringLiteral("lanqi.ini")), QStringLiteral("--work-dir"),
                path(QStringLiteral("work"))};
    }

    QTemporaryDir m_dir;
    // Must outlive every command that reads the ini, since the ini holds its address.
    lanqi::test::LoopbackHttp m_styles;
};

LANQI_CORE_TEST_MAIN(CliTablesTest)

#include "cli_tables_test.moc"
