// lanqi-cli on the customer-service tab: the Wangwang code with its cut-out
// addresses, boxes set on the command line, the configured hosts, and the
// service panel from a data file.
#include "core/datafile.h"
#include "support/clirun.h"
#include "support/testmain.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = lanqi::test::CliRun;
using lanqi::test::cli;

// The default account name as it appears percent-encoded in the generated addresses.
const QString Encoded = QStringLiteral("%E5%B2%AB%E4%BA%91%E6%96%8B");
} // namespace

class CliServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wangwang_printsTheCodeAndItsAddresses()
    {
        // Without --set, the form's defaults are used: the code goes to stdout and the cut-out
        // addresses to stderr.
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("wangwang")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(
            QStringLiteral("<a target=\"_blank\" href=\"https://www.taobao.com/webww/ww.php?ver=3&touid=") + Encoded));
        const QString chat
            = QStringLiteral(
                  "https://www.taobao.com/webww/ww.php?ver=3&touid=%1&siteid=cntaobao&status=1&charset=utf-8")
                  .arg(Encoded);
        const QString picture
            = QStringLiteral("https://amos.alicdn.com/online.aw?v=2&uid=%1&site=cntaobao&s=1&charset=utf-8")
                  .arg(Encoded);
        const QString parts = QStringLiteral("Text10\t") + chat + QStringLiteral("\nText11\t") + picture + u'\n';
        // Each address is printed as box name, tab, address, one per line, in the order Text10
        // then Text11.
        QCOMPARE(r.err, parts);

        // --parts: the addresses alone, on standard output; options by caption.
        const Run routed = cli({QStringLiteral("generate"), QStringLiteral("wangwang"), QStringLiteral("--parts"),
                                QStringLiteral("--set"), QStringLiteral("Text7(3)=分流"), QStringLiteral("--set"),
                                QStringLiteral("Text7(0)=2"), QStringLiteral("--set"), QStringLiteral("Text2=shop 1")});
        // With these options Text10 becomes a getcid.aw address, s is 2, and the account "shop 1"
        // keeps its space, unencoded.
        QCOMPARE(routed.code, 0);
        QCOMPARE(routed.out, QStringLiteral("Text10\thttps://amos.alicdn.com/getcid.aw?v=2&uid=shop 1&site=cntaobao&s=2"
                                            "&groupid=0&charset=utf-8\n"
                                            "Text11\thttps://amos.alicdn.com/online.aw?v=2&uid=shop 1&site=cntaobao&s=2"
                                            "&charset=utf-8\n"));
    }

    void wangwang_emptyAccountAndUnknownBoxesAreRefused()
    {
        const Run empty = cli({QStringLiteral("generate"), QStringLiteral("wangwang"), QStringLiteral("--set"),
                               QStringLiteral("Text2=")});
        // An empty account is refused with exit 1. Only the message appears, on stderr, and
        // nothing is printed on stdout.
        QCOMPARE(empty.code, 1);
        QCOMPARE(empty.out, QString());
        QCOMPARE(empty.err, QStringLiteral("阿里旺旺号名还未添写哦！\n"));
        // A --set naming a box the form does not have is a usage error, exit 2.
        QCOMPARE(cli({QStringLiteral("generate"), QStringLiteral("wangwang"), QStringLiteral("--set"),
                      QStringLiteral("Nothing=1")})
                     .code,
                 2);
    }

    void hosts_comeFromTheSettings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("lanqi.ini"));
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("service/chatHost"), QStringLiteral("http://127.0.0.1:8081/"));
            s.setValue(QStringLiteral("service/statusHost"), QStringLiteral("http://127.0.0.1:8082"));
        }
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("service"), QStringLiteral("--settings"), ini});
        QCOMPARE(r.code, 0);
        // The chat host has a trailing slash and the status host has none, yet both are joined to
        // their paths with one slash: 8081/webww and 8082/online.aw.
        QCOMPARE(r.out.count(QStringLiteral("http://127.0.0.1:8081/webww/ww.php?spm=")), 18);
        QCOMPARE(r.out.count(QStringLiteral("http://127.0.0.1:8082/online.aw?v=2")), 9);
        // None of the default hosts remain once both are configured.
        QVERIFY(!r.out.contains(QStringLiteral("taobao.com")) && !r.out.contains(QStringLiteral("alicdn.com/online")));
    }

    void service_generatesFromADataFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kf.clc"));
        QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("service"), QStringLiteral("-o"), file}).code, 0);
        // The exported service data is read back through readDataFile, giving 48 lines.
        QStringList lines = lanqi::readDataFile(file).value();
        QCOMPARE(lines.size(), 48);
        // The three edits show up in the output as the border style, the border width 3px and the
        // account 客服A.
        lines[16] = QStringLiteral("dashed");
        lines[20] = QStringLiteral("3");
        lines[30] = QStringLiteral("客服A");
        QVERIFY(lanqi::writeDataFile(file, lines));
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("service"), file});
        QCOMPARE(r.code, 0);
        // The border colour comes from its decimal box, which an untouched form
        // saves as the colour it shows (#CCCCCC); the background shown none.
        QVERIFY(r.out.contains(QStringLiteral("border:dashed 3px #CCCCCC;\"")));
        // The account 客服A appears percent-encoded in two chat addresses.
        QCOMPARE(r.out.count(QStringLiteral("touid=%E5%AE%A2%E6%9C%8DA&")), 2);

        // With one line fewer, the file no longer matches the service form and is refused with
        // exit 1.
        lines.removeLast();
        QVERIFY(lanqi::writeDataFile(file, lines));
        const Run refused = cli({QStringLiteral("generate"), QStringLiteral("service"), file});
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err, QStringLiteral("你导入的数据非950客服模块数据或数据已损坏！\n"));
    }
};

LANQI_CORE_TEST_MAIN(CliServiceTest)
#include "cli_service_test.moc"
