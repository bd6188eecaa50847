// lanqi-cli pack and unpack: DIY module packages made and opened from the
// command line, with the key and marker word from the settings.
#include "core/textcodec.h"
#include "support/clirun.h"
#include "support/files.h"
#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = lanqi::test::CliRun;

// Each instance has its own temporary folder, and every command it runs gets --settings pointing
// at lanqi.ini there. That file exists only once a command or a test writes it.
class Cli {
public:
    Cli() { settings = dir.filePath(QStringLiteral("lanqi.ini")); }
    Run operator()(QStringList args) const
    {
        args << QStringLiteral("--settings") << settings;
        return lanqi::test::cli(args);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Writing overwrites any file of the same name. diyCommands_takeThePackage relies on this to
    // put edited lines back into diy.clc.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
    QString settings;
};

const QString source = QStringLiteral("\n[AC]\n[BT]\n[JG]\n[BJ][SCB]\n<div style=\"background:[背景颜色]\">\n"
                                      "<a href=\"\"[连接一]\"\">[标题一] ￥[价格一]</a>\n</div>\n");
} // namespace

class CliPackageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packThenUnpack_givesTheCrLfTextWithCountAndMarker()
    {
        Cli cli;
        // The template is written as UTF-8 with a byte-order mark, while unpack gives back GB18030
        // text.
        const QString tpl = cli.write(QStringLiteral("t.html"), QByteArray("\xEF\xBB\xBF") + source.toUtf8());
        const QString pkg = cli.path(QStringLiteral("m.clc"));
        const Run packed = cli({QStringLiteral("pack"), tpl, QStringLiteral("-o"), pkg});
        QCOMPARE(packed.code, 0);
        QVERIFY(packed.err.isEmpty());
        // Enciphered: no header or markup readable in the file.
        QVERIFY(!lanqi::test::readBytes(pkg).contains("[AC]"));

        const QString out = cli.path(QStringLiteral("back.txt"));
        QCOMPARE(cli({QStringLiteral("unpack"), pkg, QStringLiteral("-o"), out}).code, 0);
        QString expected = source;
        // Unpacking gives CRLF line ends, and the marker word is put on the leading empty line.
        // For example, "\n[AC]\n" comes back as "[I]qvzlmkdy\r\n[AC]\r\n".
        expected.replace(u'\n', QStringLiteral("\r\n"));
        expected.prepend(QStringLiteral("[I]qvzlmkdy"));
        QCOMPARE(lanqi::test::readBytes(out), lanqi::encodeGb18030(expected));

        // The unpacked text packs to the same package again.
        const QString again = cli.path(QStringLiteral("again.clc"));
        QCOMPARE(cli({QStringLiteral("pack"), out, QStringLiteral("-o"), again}).code, 0);
        // The marked CRLF text packs to the very same bytes as the original template did, with the
        // same key.
        QCOMPARE(lanqi::test::readBytes(again), lanqi::test::readBytes(pkg));
    }

    void keyComesFromTheSettings()
    {
        Cli cli;
        const QString tpl = cli.write(QStringLiteral("t.html"), lanqi::encodeGb18030(source));
        const QString pkg = cli.path(QStringLiteral("m.clc"));
        QCOMPARE(cli({QStringLiteral("pack"), tpl, QStringLiteral("-o"), pkg}).code, 0);
        {
            QSettings s(cli.settings, QSettings::IniFormat);
            s.setValue(QStringLiteral("diy/packageKey"), QStringLiteral("another"));
        }
        const QString out = cli.path(QStringLiteral("back.txt"));
        const Run wrongKey = cli({QStringLiteral("unpack"), pkg, QStringLiteral("-o"), out});
        // A wrong key gives exit 1 and the same message as a file that is no package at all.
        QCOMPARE(wrongKey.code, 1);
        QCOMPARE(wrongKey.err.trimmed(), QStringLiteral("数据加载失败，可能数据损坏或者非岚栖专用数据文件！"));
        // No output file is created.
        QVERIFY(!QFile::exists(out));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("command");
        // A null QByteArray() means no input file is written at all. QByteArray("") is empty but
        // not null, so it still writes a zero-byte file; the isNull check below tells the two
        // apart.
        QTest::addColumn<QByteArray>("input"); // empty: no input file at all
        QTest::addColumn<bool>("withOutput");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // An invalid count code or a template with no body is refused with exit 1. A missing input
        // file or a missing -o option is a usage error with exit 2.
        QTest::newRow("pack: malformed count")
            << "pack" << QByteArray("\n[AX]\n\n\n\n<a>\n") << true << 1 << "第2行的宝贝个数代码“[AX]”无效";
        QTest::newRow("pack: no body") << "pack" << QByteArray("\n[AB]\n\n\n\n") << true << 1 << "没有模板正文";
        QTest::newRow("pack: missing file") << "pack" << QByteArray() << true << 2 << "找不到文件";
        QTest::newRow("pack: no -o") << "pack" << QByteArray("\n\n\n\n\n<a>\n") << false << 2 << "-o";
        QTest::newRow("unpack: empty file") << "unpack" << QByteArray("") << true << 1 << "你选择的文件已损坏！";
        QTest::newRow("unpack: not a package") << "unpack" << QByteArray("<html>\r\n") << true << 1 << "数据加载失败";
        QTest::newRow("unpack: missing file") << "unpack" << QByteArray() << true << 2 << "找不到文件";
    }
    void refusals()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QFETCH(bool, withOutput);
        QFETCH(int, code);
        QFETCH(QString, message);
        Cli cli;
        QString in = cli.path(QStringLiteral("missing"));
        if (!input.isNull())
            in = cli.write(QStringLiteral("in"), input);
        const QString out = cli.path(QStringLiteral("out"));
        QStringList args{command, in};
        if (withOutput)
            args << QStringLiteral("-o") << out;
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Whatever the refusal, no output file is left behind.
        QVERIFY(!QFile::exists(out));
    }

    // The DIY page's generate and preview take their template from a package;
    // its export needs none.
    void diyCommands_takeThePackage()
    {
        Cli cli;
        const QString data = cli.path(QStringLiteral("diy.clc"));
        // Exporting diy writes the default form as CRLF-ended GB18030 text.
        QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("diy"), QStringLiteral("-o"), data}).code, 0);
        // Splitting on CR LF leaves an empty last element after the final line end, which is why
        // 83 lines count as 84.
        QStringList lines = lanqi::decodeGb18030(lanqi::test::readBytes(data)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 84); // 83 lines, each ended by CR LF
        // The third line is replaced; the generated code below shows it as the link's href.
        lines[2] = QStringLiteral("http://x/1");
        cli.write(QStringLiteral("diy.clc"), lanqi::encodeGb18030(lines.join(QStringLiteral("\r\n"))));

        const QString tpl = cli.write(QStringLiteral("t.html"), lanqi::encodeGb18030(source));
        const QString pkg = cli.path(QStringLiteral("m.clc"));
        QCOMPARE(cli({QStringLiteral("pack"), tpl, QStringLiteral("-o"), pkg}).code, 0);

        const Run generated
            = cli({QStringLiteral("generate"), QStringLiteral("diy"), data, QStringLiteral("--package"), pkg});
        QCOMPARE(generated.code, 0);
        QCOMPARE(
            generated.out,
            QStringLiteral("<div style=\"background:#000000\"><a href=\"http://x/1\">请输入标题 ￥188</a></div>\r\n"));
        const Run preview = cli({QStringLiteral("preview"), QStringLiteral("diy"), QStringLiteral("--package"), pkg});
        QCOMPARE(preview.code, 0);
        // preview keeps the template's lines as CRLF lines, including the header lines' breaks
        // before the div.
        QVERIFY(preview.out.contains(
            QStringLiteral("\r\n\r\n\r\n\r\n\r\n<div style=\"background:#000000\">\r\n<a href=\"")));
        QVERIFY(!preview.out.contains(QStringLiteral("你好")));

        // Without --package, generate and preview on diy exit 2 and name the missing option.
        for (const QString &command : {QStringLiteral("generate"), QStringLiteral("preview")}) {
            const Run bare = cli({command, QStringLiteral("diy")});
            QCOMPARE(bare.code, 2);
            QVERIFY2(bare.err.contains(QStringLiteral("--package")), qPrintable(bare.err));
        }
        // A plain template file given as the package fails to load, with exit 1.
        const Run notPackage
            = cli({QStringLiteral("generate"), QStringLiteral("diy"), QStringLiteral("--package"), tpl});
        QCOMPARE(notPackage.code, 1);
        QCOMPARE(notPackage.err.trimmed(), QStringLiteral("数据加载失败，可能数据损坏或者非岚栖专用数据文件！"));
        // --package given with a module other than diy is a usage error, exit 2.
        QCOMPARE(cli({QStringLiteral("generate"), QStringLiteral("switch3"), QStringLiteral("--package"), pkg}).code,
                 2);
    }

    void outputThatCannotBeWritten_exits2()
    {
        Cli cli;
        const QString tpl = cli.write(QStringLiteral("t.html"), lanqi::encodeGb18030(source));
        const Run r
            = cli({QStringLiteral("pack"), tpl, QStringLiteral("-o"), cli.path(QStringLiteral("no/such/dir/m.clc"))});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("无法写入文件")), qPrintable(r.err));
    }
};

LANQI_CORE_TEST_MAIN(CliPackageTest)
#include "cli_package_test.moc"
