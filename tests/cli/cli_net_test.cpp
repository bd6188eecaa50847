// lanqi-cli smart-fill and check-update against loopback servers: what they
// print and how they exit.
#include "core/settings.h"
#include "core/textcodec.h"
#include "net/smartfill.h"
#include "net/updatecheck.h"
#include "support/clirun.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lanqi;
using test::LoopbackHttp;

namespace {
using Run = lanqi::test::CliRun;
} // namespace

class CliNetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a new temporary folder, and Settings is pointed at a settings file
    // inside it. The CLI child process is given the same file through --settings in cli(), so the
    // test and the command read the same values.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        Settings::setFile(settingsFile());
        // The market domain is set to the loopback host, which is the host every LoopbackHttp
        // server in these tests listens on.
        Settings::setText(keys::MarketDomain, QStringLiteral("127.0.0.1"));
        // Only failures wait this long, and every one here fails on its own.
        Settings::setText(keys::SmartFillTimeoutMs, QStringLiteral("3000"));
        Settings::setText(keys::UpdateTimeoutMs, QStringLiteral("5000"));
        // Port 9 on the loopback host is expected to be closed. A check-update run without an
        // address falls back to this page, so the "server down" row gets a refused connection.
        Settings::setText(keys::NewsPage, QStringLiteral("http://127.0.0.1:9/news.htm"));
    }
    void cleanup()
    {
        // Settings is detached from the file before the folder holding that file is deleted.
        Settings::setFile(QString());
        dir.reset();
    }

    void smartFill_printsTheFieldsFound()
    {
        LoopbackHttp server;
        // The page is GB18030 bytes under a gbk content type. The title "真丝围巾-淘宝网" should come out
        // as 真丝围巾, with the part from the dash onward dropped. The price is taken from the em
        // element with class tb-rmb-num.
        server.page(QStringLiteral("/item.htm"),
                    encodeGb18030(
                        QStringLiteral("<title>真丝围巾-淘宝网</title><em class=\"tb-rmb-num\">128.00</em></strong>")),
                    "text/html; charset=gbk");
        const Run r = cli({QStringLiteral("smart-fill"), server.url(QStringLiteral("/item.htm?id=9"))});
        QCOMPARE(r.code, 0);
        // Each found field is printed on its own line as name, tab, value, and this test expects
        // price before title.
        QCOMPARE(r.out, QStringLiteral("price\t128.00\ntitle\t真丝围巾\n"));
        // The page has no picture, so that field is missing from stdout and stderr is expected to
        // mention it.
        QVERIFY2(r.err.contains(QStringLiteral("picture")), qPrintable(r.err));
    }

    void smartFill_failureAndRefusal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A page that answers HTTP 404 is a fetch failure and exits 2. An address without an id=
        // parameter is refused with exit 1.
        QTest::newRow("404") << "/gone.htm?id=1" << 2 << fillFailure(QStringLiteral("服务器返回错误（HTTP 404）"));
        QTest::newRow("no id=") << "/item.htm" << 1 << QString::fromUtf16(NoItemIdMessage);
    }
    void smartFill_failureAndRefusal()
    {
        QFETCH(QString, address);
        QFETCH(int, code);
        QFETCH(QString, message);
        LoopbackHttp server;
        // No page is registered on this server, so /gone.htm gets the 404.
        const Run r = cli({QStringLiteral("smart-fill"), server.url(address)});
        QCOMPARE(r.code, code);
        QCOMPARE(r.err.trimmed(), message);
        QVERIFY(r.out.isEmpty());
    }

    void checkUpdate_exitCodes_data()
    {
        QTest::addColumn<QString>("link"); // empty: the server is down
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The offered version is read from the archive's file name and compared with the running
        // 1.0.6. A newer one exits 3, and %1 is filled in with the server's base address at the
        // comparison below.
        QTest::newRow("newer") << "/d/岚栖淘宝装修助手1.0.7.rar" << 3
                               << "running\t1.0.6\noffered\t1.0.7\narchive\t%1/d/岚栖淘宝装修助手1.0.7.rar\n"
                               << "";
        QTest::newRow("up to date") << "/d/岚栖淘宝装修助手1.0.6.rar" << 0
                                    << QString::fromUtf16(UpToDateMessage) + "\nrunning\t1.0.6\noffered\t1.0.6\n"
                                    << "";
        // A link that names no archive counts as no update found and exits 2.
        QTest::newRow("no archive") << "/d/readme.htm" << 2 << "" << QString::fromUtf16(NoUpdateMessage);
        QTest::newRow("server down") << "" << 2 << "" << connectionFailure(QStringLiteral("服务器拒绝连接"));
    }
    void checkUpdate_exitCodes()
    {
        QFETCH(QString, link);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        LoopbackHttp server;
        // Every row registers the page. In the "server down" row the link is empty and the page is
        // never asked for, because no address is passed.
        server.page(QStringLiteral("/news.htm"), encodeGb18030(QStringLiteral(" <a href=\"%1\">下载</a>").arg(link)));
        QStringList args{QStringLiteral("check-update")};
        if (!link.isEmpty()) // else the news page of the settings, a closed port
            args << server.url(QStringLiteral("/news.htm"));
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        // server.url(QString()) is the base address, so a relative href in the page is printed as
        // an absolute archive address.
        QCOMPARE(r.out, QString(out).replace(QLatin1String("%1"), server.url(QString())));
        QCOMPARE(r.err.trimmed(), err);
    }

    void checkUpdate_readsTheNewsPageFromTheSettings()
    {
        LoopbackHttp server;
        server.page(QStringLiteral("/news.htm"), " <a href=\"/d/readme.htm\">");
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/news.htm")));
        // Exit 2 is expected because the linked readme.htm is not an archive.
        QCOMPARE(cli({QStringLiteral("check-update")}).code, 2);
        // Exactly one request reached the server, for the page named in the settings, since no
        // address was given on the command line.
        QCOMPARE(server.targets(), QStringList{QStringLiteral("/news.htm")});
    }

private:
    QString settingsFile() const { return dir->filePath(QStringLiteral("lanqi.ini")); }

    // The server lives in this process, so the command runs while this one
    // keeps serving.
    Run cli(QStringList args)
    {
        args << QStringLiteral("--settings") << settingsFile();
        return lanqi::test::cli(args, 30000);
    }

    // This folder is recreated for every test function by init() and removed by cleanup().
    std::unique_ptr<QTemporaryDir> dir;
};

LANQI_CORE_TEST_MAIN(CliNetTest)
#include "cli_net_test.moc"
