// lanqi-cli over the program's own descriptors: listings, generation, data
// files and exit codes.
#include "core/datafile.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/workfolder.h"
#include "engine/draft.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "support/clirun.h"
#include "support/files.h"
#include "support/fullfs.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = lanqi::test::CliRun;
using lanqi::test::cli;
} // namespace

// Runs lanqi-cli as a child process and checks its exit code, standard output and standard error,
// with files kept in temporary directories that vanish when each function returns.
class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The listing is tab-separated id, caption and line count, one module per line; switch3 has 34
    // lines.
    void modules_listsIdCaptionAndLineCount()
    {
        const Run r = cli({QStringLiteral("modules")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("switch3\t3图切换\t34\n")));
    }

    void generate_defaultsAndDataFileAgree()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s3.clc"));
        // Export with no data file writes the module's defaults, 34 lines as CountLines reports.
        QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("switch3"), QStringLiteral("-o"), file}).code, 0);
        QCOMPARE(lanqi::CountLines(file), 34);

        const Run defaults = cli({QStringLiteral("generate"), QStringLiteral("switch3")});
        QCOMPARE(defaults.code, 0);
        QVERIFY(defaults.out.contains(QStringLiteral("background: #000000;")));
        QVERIFY(!defaults.out.contains(QStringLiteral("地址1")));
        // Generating from the exported defaults must equal generating with no file, so export and
        // import round-trip.
        QCOMPARE(cli({QStringLiteral("generate"), QStringLiteral("switch3"), file}).out, defaults.out);

        // A changed field and colour come through "导入" as the program reads them.
        QStringList lines = lanqi::readDataFile(file).value();
        lines[3] = QStringLiteral("https://shop.example/新品🎉");
        // The colour 255 must come out as #FF0000 in the generated code.
        lines[32] = QStringLiteral("255");
        QVERIFY(lanqi::writeDataFile(file, lines));
        const Run changed = cli({QStringLiteral("generate"), QStringLiteral("switch3"), file});
        QCOMPARE(changed.code, 0);
        QVERIFY(changed.out.contains(QStringLiteral("background: #FF0000;")));
        QVERIFY(changed.out.contains(QStringLiteral("https://shop.example/新品🎉")));
    }

    void template_isTheModulesTemplate()
    {
        const Run r = cli({QStringLiteral("template"), QStringLiteral("switch3")});
        QCOMPARE(r.code, 0);
        // The template text must hold 图片1A four times.
        QCOMPARE(r.out.count(QStringLiteral("图片1A")), 4);
    }

    void preview_writesTheProgramsPreviewFile()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("yl.htm"));
        QCOMPARE(cli({QStringLiteral("preview"), QStringLiteral("switch3"), QStringLiteral("-o"), out}).code, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file ends in CRLF and decodes as GB18030, and its meta charset names gb18030.
        QVERIFY(bytes.endsWith("\r\n"));
        const QString page = lanqi::decodeGb18030(bytes);
        QVERIFY(page.contains(QStringLiteral("charset=\"gb18030\"")));
        QVERIFY(!page.contains(QStringLiteral("你好")));
        QVERIFY(page.contains(QStringLiteral("tshop-pbsm-shop-self-defined")));
        const Run stdoutPage = cli({QStringLiteral("preview"), QStringLiteral("switch3")});
        // Preview to standard output is the same page without the trailing CRLF.
        QCOMPARE(stdoutPage.out + QStringLiteral("\r\n"), page);
    }

    void preview_ofAWholePageModuleIsThePageItself()
    {
        const Run preview = cli({QStringLiteral("preview"), QStringLiteral("sizechart")});
        QCOMPARE(preview.code, 0);
        // For a whole-page module the preview has no g_config wrapper and equals the generate
        // output.
        QVERIFY(!preview.out.contains(QStringLiteral("g_config")));
        QCOMPARE(preview.out, cli({QStringLiteral("generate"), QStringLiteral("sizechart")}).out);
    }

    // Each row gives a substring that must appear in standard error with its exit code; all listed
    // errors exit 2.
    void errors_haveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown module") << QStringList{QStringLiteral("generate"), QStringLiteral("nosuch")} << 2
                                        << QStringLiteral("未知的模块");
        QTest::newRow("missing file") << QStringList{QStringLiteral("generate"), QStringLiteral("switch3"),
                                                     QStringLiteral("/nonexistent.clc")}
                                      << 2 << QStringLiteral("找不到文件");
        QTest::newRow("count missing") << QStringList{QStringLiteral("count-lines"), QStringLiteral("/nonexistent.clc")}
                                       << 2 << QStringLiteral("找不到文件");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2
                                         << QStringLiteral("未知的命令");
        QTest::newRow("export without -o")
            << QStringList{QStringLiteral("export"), QStringLiteral("switch3")} << 2 << QStringLiteral("-o");
    }
    void errors_haveTheirExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // --draft starts from the draft the program kept: "导出" of a form that
    // was never exported. A draft that is missing or of another layout stops.
    void draft_isExportedAsADataFile()
    {
        QTemporaryDir dir;
        const QString work = dir.filePath(QStringLiteral("work"));
        const lanqi::Module &m = *lanqi::findModule(QStringLiteral("switch3"));
        // Exports from the draft under the folder named by --work-dir, writing to out.
        auto run = [&](const QString &out) {
            return cli({QStringLiteral("export"), m.id, QStringLiteral("--draft"), QStringLiteral("--work-dir"), work,
                        QStringLiteral("-o"), out});
        };
        const QString missing = dir.filePath(QStringLiteral("none.clc"));
        // With no draft yet the command exits 2 and creates no file.
        QCOMPARE(run(missing).code, 2);
        QVERIFY(!QFile::exists(missing));

        lanqi::FormModel form(m);
        form.setText(QStringLiteral("Text14(0)"), QStringLiteral("http://example.com/草稿.jpg"));
        // The override makes writeDraft in this process write under the same folder the child is
        // given; clearing it right after keeps later tests on the default folder.
        lanqi::WorkFolder::setOverride(work);
        QVERIFY(lanqi::writeDraft(lanqi::makeDraft(form)));
        lanqi::WorkFolder::setOverride(QString());
        const QString out = dir.filePath(QStringLiteral("draft.clc"));
        const Run r = run(out);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The data file must hold what exporting the form's values gives, typed text included.
        QCOMPARE(lanqi::readDataFile(out).value(), lanqi::exportLines(m, form.values()));

        lanqi::DraftFile other = lanqi::makeDraft(form);
        // A draft with a different version string is written over the saved one at
        // drafts/switch3.draft, and the command then refuses it with exit 2.
        other.version = QStringLiteral("0-00000000");
        QVERIFY(lanqi::test::writeBytes(work + QStringLiteral("/drafts/switch3.draft"), lanqi::draftFileBytes(other)));
        const Run refused = run(out);
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("其他版本")), qPrintable(refused.err));
    }

    void refusedFile_printsTheRefusalAndExits1()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("33.clc"));
        // 33 lines for a 34-line module: generate refuses with exit 1 and the module's message,
        // printing nothing on standard output.
        QVERIFY(lanqi::writeDataFile(file, QStringList(33, QStringLiteral("x"))));
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("switch3"), file});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("你导入的数据非3图切换数据或数据已损坏！"));
        QVERIFY(r.out.isEmpty());
        // count-lines does not check the lines against a module, so it still reports 33.
        const Run count = cli({QStringLiteral("count-lines"), file});
        QCOMPARE(count.code, 0);
        QCOMPARE(count.out, QStringLiteral("33\n"));
    }

    void help_and_version()
    {
        const Run help = cli({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        // Each command name must appear somewhere in the help text.
        for (const char *word : {"modules", "template", "generate", "preview", "export", "count-lines", "render"})
            QVERIFY2(help.out.contains(QString::fromLatin1(word)), word);
        // --version prints "lanqi-cli " followed by LANQI_VERSION.
        QCOMPARE(cli({QStringLiteral("--version")}).out.trimmed(), QStringLiteral("lanqi-cli " LANQI_VERSION));
    }

    void exportOverAFileOnAFullDisk_failsAndLeavesItAsItWas()
    {
        // A full 64 KiB tmpfs when this test may mount one; otherwise a file
        // size limit on the command, under which its write stops short.
        lanqi::test::SmallFileSystem fs;
        QTemporaryDir dir;
        const QByteArray old = "old\r\n";
        // The command is started with QProcess directly rather than cli(), so the file size limit
        // can be applied to it.
        QProcess p;
        QString target;
        // When mounted, the old file is placed first and the filesystem then filled, so rewriting
        // it has no room.
        if (fs.mounted()) {
            QVERIFY(fs.put(QStringLiteral("existing.clc"), old));
            fs.fill();
            target = fs.path(QStringLiteral("existing.clc"));
        } else {
            target = dir.filePath(QStringLiteral("existing.clc"));
            QVERIFY(lanqi::saveFile(target, old));
            // A limit of 64 on the child's file size makes its write stop short.
            lanqi::test::limitChildFileSize(p, 64);
        }
        p.start(QStringLiteral(LANQI_CLI),
                {QStringLiteral("export"), QStringLiteral("top9"), QStringLiteral("-o"), target});
        // Up to 60 seconds; the next check requires a normal exit, not a crash.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("无法写入文件")));
        // The existing file must keep its old bytes after the failed write.
        QCOMPARE(lanqi::test::fileBytes(target), old);
    }

    void hostileDataFiles_areStoppedQuickly()
    {
        QTemporaryDir dir;
        const lanqi::Module &m = *lanqi::findModule(QStringLiteral("groupbuy"));
        // Every field holds twenty copies of the next step's placeholder, so each
        // step would make the code twenty times longer.
        lanqi::Values values = lanqi::defaultValues(m);
        // Step i's field holds twenty copies of step i+1's search text; after three such steps the
        // code would be 20 × 20 × 20 = 8000 times longer.
        for (qsizetype i = 0; i + 1 < m.steps.size(); ++i)
            values.insert(m.steps.at(i).field, m.steps.at(i + 1).search.repeated(20));
        const QString runaway = dir.filePath(QStringLiteral("runaway.clc"));
        QVERIFY(lanqi::writeDataFile(runaway, lanqi::exportLines(m, values)));
        // The data file stays under 4096 bytes, so only the size of the generated code can trigger
        // the refusal.
        QVERIFY(QFileInfo(runaway).size() < 4096);
        QElapsedTimer clock;
        clock.start();
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("groupbuy"), runaway});
        QCOMPARE(r.code, 2);
        // The command must refuse with exit 2 and a message on code size, printing nothing and
        // finishing within 30 seconds.
        QVERIFY2(r.err.startsWith(QStringLiteral("生成的代码过大")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));

        // 1 GiB that starts with the module's own eight lines is refused unread.
        const QString huge = dir.filePath(QStringLiteral("huge.clc"));
        // The eight default lines come first, so the file opens like a valid groupbuy data file.
        QVERIFY(lanqi::writeDataFile(huge, lanqi::exportLines(m, lanqi::defaultValues(m))));
        // 1 << 30 is 1,073,741,824 bytes; the file is extended with zero bytes.
        QVERIFY(QFile::resize(huge, qint64(1) << 30));
        clock.restart();
        const Run refused = cli({QStringLiteral("generate"), QStringLiteral("groupbuy"), huge});
        // The refusal must be exit 1 with the module's own message, as for any wrong data file,
        // within the same 30-second bound.
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err.trimmed(), m.refusal);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }
};

LANQI_CORE_TEST_MAIN(CliTest)
#include "cli_test.moc"
