// lanqi-cli generate ID --set FIELD=VALUE: fields named by objectName or
// caption, set as typing would, after any data file; names and values a
// module refuses.
#include "core/datafile.h"
#include "core/textcodec.h"
#include "support/clirun.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = lanqi::test::CliRun;
using lanqi::test::cli;

// Turns each assignment into a "--set" argument followed by the assignment, keeping the given
// order; an empty list adds nothing, so the command then runs on the module's defaults alone.
QStringList sets(const QStringList &assignments)
{
    QStringList args;
    for (const auto &a : assignments)
        args << QStringLiteral("--set") << a;
    return args;
}
} // namespace

// Runs lanqi-cli as a child process through cli() and checks its exit code and its standard output
// or standard error; no state is kept between test functions.
class CliSetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs the --set assignments with substrings that must appear in the generated
    // marquee code; only containment is checked, so the rest of the output may change without
    // breaking the row.
    void marquee_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QStringList>("expected");
        // A letter inside the number does not make the speed refused; the output's scrollAmount of
        // 100 matches the speed ceiling that help_explainsTheNumberRules finds in the help text.
        QTest::newRow("speed typed with a letter")
            << QStringList{QStringLiteral("速度=12a5")} << QStringList{QStringLiteral("scrollAmount=\"100\"")};
        // An empty width still yields width 1, while the field named by objectName accepts a
        // height of 1200 that comes through unchanged.
        QTest::newRow("width cleared, height unbounded")
            << QStringList{QStringLiteral("宽="), QStringLiteral("Text18(76)=1200")}
            << QStringList{QStringLiteral("width: 1;"), QStringLiteral("height:1200\"")};
        // The field named "宽:" takes 1200 but the output holds width 950, so this value is bounded
        // where the height in the row above is not.
        QTest::newRow("width too wide") << QStringList{QStringLiteral("宽:=1200")}
                                        << QStringList{QStringLiteral("width: 950;")};
        QTest::newRow("options by caption")
            << QStringList{QStringLiteral("方向=上(U)"), QStringLiteral("表现方式=交替(A)")}
            << QStringList{QStringLiteral("direction=\"up\""), QStringLiteral("behavior=\"alternate\"")};
        // Colours are given as decimal numbers: 255 comes out as #FF0000, while 16777215 gives an
        // empty bgcolor attribute rather than a colour.
        QTest::newRow("white background is none, then green")
            << QStringList{QStringLiteral("背景颜色=16777215"), QStringLiteral("字体颜色=255")}
            << QStringList{QStringLiteral("bgcolor=\"\""), QStringLiteral("color: #FF0000;")};
        QTest::newRow("text and size") << QStringList{QStringLiteral("Text18(77)=新品上架"),
                                                      QStringLiteral("字体大小=20")}
                                       << QStringList{QStringLiteral(">新品上架</marquee>"),
                                                      QStringLiteral("font-size: 20px;")};
    }
    // Builds "generate marquee" plus the row's --set pairs; when a containment check fails the
    // whole output is printed.
    void marquee()
    {
        QFETCH(QStringList, assignments);
        QFETCH(QStringList, expected);
        const Run r = cli(QStringList{QStringLiteral("generate"), QStringLiteral("marquee")} + sets(assignments));
        QCOMPARE(r.code, 0);
        for (const auto &e : expected)
            QVERIFY2(r.out.contains(e), qPrintable(r.out));
    }

    // With no picture address the module refuses with exit 1 and its message on the link format;
    // the second run must then give exactly the one CSS rule.
    void fixedBackground_optionsAndLinkCheck()
    {
        Run r = cli({QStringLiteral("generate"), QStringLiteral("fixedbg")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("请检查你输入的图片链接格式是否正确！")));
        // Option5 and Check1 are named by objectName but given their captions as values; the
        // output shows them as background-position:center and background-repeat:repeat.
        r = cli(QStringList{QStringLiteral("generate"), QStringLiteral("fixedbg")}
                + sets({QStringLiteral("图片地址=http://img.example/bg.jpg"), QStringLiteral("Option5=居中"),
                        QStringLiteral("Check1=平铺")}));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("body{background-image:url(http://img.example/bg.jpg);background-repeat:repeat;"
                                       "background-position:center;background-attachment:fixed;}"));
    }

    // Naming one option button switches it on: "Option2=1" is style two, as
    // its value 2 or its caption are, never the value 1.
    void oneOptionButtonNamedOnItsOwn()
    {
        auto generate = [](const QString &assignment) {
            return cli(QStringList{QStringLiteral("generate"), QStringLiteral("wangwang")} + sets({assignment}));
        };
        // Style two chosen by its value 2 is the reference output that the four other spellings
        // below must match.
        const Run two = generate(QStringLiteral("Text7(0)=2"));
        QCOMPARE(two.code, 0);
        // Without this check that value 1 gives different code, the equality checks below would
        // pass even if the choice had no effect.
        QVERIFY(two.out != generate(QStringLiteral("Text7(0)=1")).out);
        for (const QString &same : {QStringLiteral("Option2=1"), QStringLiteral("Option2=true"),
                                    QStringLiteral("Option2=是"), QStringLiteral("Text7(0)=风格<二>")}) {
            const Run r = generate(same);
            QCOMPARE(r.code, 0);
            QVERIFY2(r.out == two.out, qPrintable(same));
        }
    }

    // A data file saved in UTF-8 by an editor is read as UTF-8, and the
    // command says so.
    void utf8DataFileIsReadAsUtf8()
    {
        // The directory is removed when the function returns, taking both data files with it.
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own.clc"));
        // Exports switch3 with Chinese text in Text14(0), so that the file's encoding changes its
        // bytes.
        QCOMPARE(cli(QStringList{QStringLiteral("export"), QStringLiteral("switch3"), QStringLiteral("-o"), own}
                     + sets({QStringLiteral("Text14(0)=春装新款")}))
                     .code,
                 0);
        QFile in(own);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString utf8 = dir.filePath(QStringLiteral("utf8.clc"));
        QFile out(utf8);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The exported bytes are decoded as GB18030 and written back as UTF-8, giving the same
        // lines in the encoding an editor might save.
        out.write(lanqi::decodeGb18030(in.readAll()).toUtf8());
        out.close();
        const Run fromOwn = cli({QStringLiteral("generate"), QStringLiteral("switch3"), own});
        const Run fromUtf8 = cli({QStringLiteral("generate"), QStringLiteral("switch3"), utf8});
        QCOMPARE(fromUtf8.code, 0);
        QVERIFY(fromOwn.out.contains(QStringLiteral("春装新款")));
        // Both encodings must produce identical code; only standard error may differ between the
        // two runs.
        QCOMPARE(fromUtf8.out, fromOwn.out);
        // The file in the program's own encoding reads without a word, while the UTF-8 one gets a
        // note on standard error that it was read as UTF-8.
        QVERIFY(fromOwn.err.isEmpty());
        QVERIFY2(fromUtf8.err.contains(QStringLiteral("UTF-8 编码的，已按 UTF-8 读取")), qPrintable(fromUtf8.err));
    }

    void afterTheDataFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nav.clc"));
        // The exported navcss file stores the nav background colour 255, and the next check finds
        // it as the file's first line.
        QCOMPARE(cli(QStringList{QStringLiteral("export"), QStringLiteral("navcss"), QStringLiteral("-o"), file}
                     + sets({QStringLiteral("导航背景颜色=255")}))
                     .code,
                 0);
        QCOMPARE(lanqi::readDataFile(file).value().first(), QStringLiteral("255"));
        // The hover colour is set on top of the data file; the file's own colour stays, as the two
        // checks below show.
        const Run r = cli(QStringList{QStringLiteral("generate"), QStringLiteral("navcss"), file}
                          + sets({QStringLiteral("鼠标移至,导航背景颜色=65280")}));
        QCOMPARE(r.code, 0);
        // 255 from the file prints as #FF0000 and 65280 from --set as #00FF00: the low byte
        // becomes the first pair of hex digits.
        QVERIFY(r.out.startsWith(QStringLiteral(".skin-box-bd{background:#FF0000;}")));
        QVERIFY(r.out.contains(QStringLiteral(".skin-box-bd .menu-list .menu .link:hover{background:#00FF00;}")));
    }

    // Mistakes in naming a field or in writing the assignment exit 2, while a value the module
    // refuses exits 1; the message column need only be a substring of standard error.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such field") << QStringList{QStringLiteral("marquee"), QStringLiteral("--set"),
                                                      QStringLiteral("颜色=1")}
                                       << 2 << QStringLiteral("没有字段“颜色”");
        // A caption shared by several fields is refused, and the message names them by objectName;
        // the row checks the first two.
        QTest::newRow("caption of eight fields")
            << QStringList{QStringLiteral("switch3"), QStringLiteral("--set"), QStringLiteral("图片一=x")} << 2
            << QStringLiteral("Text14(0)、Text14(4)");
        QTest::newRow("no equals sign") << QStringList{QStringLiteral("marquee"), QStringLiteral("--set"),
                                                       QStringLiteral("速度")}
                                        << 2 << QStringLiteral("FIELD=VALUE");
        // A lone option button can only be switched on, so 0 is refused with exit 1.
        QTest::newRow("one option button switched off")
            << QStringList{QStringLiteral("wangwang"), QStringLiteral("--set"), QStringLiteral("Option2=0")} << 1
            << QStringLiteral("选项按钮 Option2 只能选中");
        // The refusal lists the values the choice accepts, each followed by its caption in
        // brackets.
        QTest::newRow("a value the choice does not offer")
            << QStringList{QStringLiteral("wangwang"), QStringLiteral("--set"), QStringLiteral("Text7(0)=3")} << 1
            << QStringLiteral("不接受值“3”。可用的值：“1”（风格<一>）、“2”（风格<二>）");
        QTest::newRow("a code choice offers its captions")
            << QStringList{QStringLiteral("wangwang"), QStringLiteral("--set"), QStringLiteral("Text7(3)=x")} << 1
            << QStringLiteral("可用的值：“分流”、“不分流”");
        QTest::newRow("no colour number")
            << QStringList{QStringLiteral("navcss"), QStringLiteral("--set"), QStringLiteral("导航背景颜色=red")} << 1
            << QStringLiteral("不接受");
    }
    // Every refusal must also leave standard output empty, so no partial code is printed.
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = cli(QStringList{QStringLiteral("generate")} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The help must name the --set syntax and the speed limit of 100 that the marquee rows rely
    // on.
    void help_explainsTheNumberRules()
    {
        const Run r = cli({QStringLiteral("--help")});
        QVERIFY(r.out.contains(QStringLiteral("--set FIELD=VALUE")));
        QVERIFY(r.out.contains(QStringLiteral("速度最多 100")));
    }
};

LANQI_CORE_TEST_MAIN(CliSetTest)
#include "cli_set_test.moc"
