// The update check against a news page on loopback: which archive is offered,
// how versions compare, and a page that cannot be read.
#include "core/settings.h"
#include "core/textcodec.h"
#include "core/workfolder.h"
#include "net/updatecheck.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lanqi;
using test::LoopbackHttp;

namespace {

// Builds a news page whose first link is an ordinary news item rather than an archive, followed by
// one download link per href. Every row therefore also checks that a non-archive link is passed
// over.
QByteArray newsPage(const QStringList &hrefs)
{
    QString page = QStringLiteral("<html><body><h1>最新动态</h1>\r\n<a href=\"news.asp?id=2\">公告</a>\r\n");
    for (const QString &h : hrefs)
        page += QStringLiteral("<a href=\"%1\">下载</a>\r\n").arg(h);
    // The bytes are GB18030 and are served with charset=gbk, so the check must decode them before
    // the non-ASCII archive names can match.
    return encodeGb18030(page + QStringLiteral("</body></html>"));
}

// Gives the server path of an archive: a fixed folder and name, then the version with no space
// before it, then .rar.
QString archive(const QString &version)
{
    return QStringLiteral("/down/岚栖淘宝装修助手") + version + QStringLiteral(".rar");
}

// Records which of UpdateCheck's result signals fired and its arguments as strings in signal
// order; a link is stored as its toString().
struct Outcome {
    QString kind; // "upToDate", "newer", "noArchive", "connectionFailed"
    QStringList args;
};

} // namespace

class NetUpdateCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Loopback requests go direct; a system proxy would otherwise see them first.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    // Each test gets a fresh folder for the settings and the work folder. The override is set
    // before ensure, so the work folder is created inside the temporary folder.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        Settings::setFile(dir->filePath(QStringLiteral("lanqi.ini")));
        WorkFolder::setOverride(dir->filePath(QStringLiteral("work")));
        WorkFolder::ensure();
        // A 5000 ms fetch limit ends a hung row well inside run's 10000 ms wait.
        Settings::setText(keys::UpdateTimeoutMs, QStringLiteral("5000"));
    }
    // The overrides are cleared before the folder is deleted, so nothing still points into a
    // removed path.
    void cleanup()
    {
        WorkFolder::setOverride(QString());
        Settings::setFile(QString());
        dir.reset();
    }

    // clang-format off
    void check_offersTheNewestArchive_data()
    {
        QTest::addColumn<QStringList>("hrefs");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("offered");
        // Empty when no download is offered; otherwise it is compared as a full URL on this
        // server.
        QTest::addColumn<QString>("archive"); // path on the server
        QTest::newRow("1.0.7 offered") << QStringList{archive("1.0.7")} << "newer" << "1.0.7" << archive("1.0.7");
        // The running version is 1.0.6 (question_namesBothVersions pins it), so an equal version
        // is up to date, not newer.
        QTest::newRow("1.0.6 is up to date") << QStringList{archive("1.0.6")} << "upToDate" << "1.0.6" << "";
        QTest::newRow("1.0.60 is newer") << QStringList{archive("1.0.60")} << "newer" << "1.0.60" << archive("1.0.60");
        QTest::newRow("1.0.5 is older") << QStringList{archive("1.0.5")} << "upToDate" << "1.0.5" << "";
        // Compared as text, "1.0.8" sorts above "1.0.10"; picking 1.0.10 shows that versions
        // compare part by part as numbers.
        QTest::newRow("several: the newest")
            << QStringList{archive("1.0.7"), archive("1.0.10"), archive("1.0.8")} << "newer" << "1.0.10" << archive("1.0.10");
        // The relative link is resolved against the page's folder /webshow/, not against the
        // server root.
        QTest::newRow("relative to the page's folder")
            << QStringList{QStringLiteral("files/岚栖淘宝装修助手1.0.9.rar")} << "newer" << "1.0.9"
            << QStringLiteral("/webshow/files/岚栖淘宝装修助手1.0.9.rar");
        QTest::newRow("another program's archive") << QStringList{QStringLiteral("/down/other2.0.rar")} << "noArchive" << "" << "";
        QTest::newRow("no links") << QStringList{} << "noArchive" << "" << "";
        // A trailing hash, or a space before the version, stops the link from counting as an
        // archive.
        QTest::newRow("hash and blank never count")
            << QStringList{archive("1.0.9") + u'#', QStringLiteral("/down/岚栖淘宝装修助手 1.0.9.rar")} << "noArchive" << "" << "";
    }
    // clang-format on
    void check_offersTheNewestArchive()
    {
        QFETCH(QStringList, hrefs);
        QFETCH(QString, kind);
        QFETCH(QString, offered);
        QFETCH(QString, archive);
        LoopbackHttp server;
        // Absolute links name this server.
        for (QString &h : hrefs)
            if (h.startsWith(u'/'))
                h = server.url(h);
        server.page(QStringLiteral("/webshow/news.asp"), newsPage(hrefs), "text/html; charset=gbk");

        // The query ?id=7 is not part of the route, yet the page is still served; targets shows
        // the query went out unchanged.
        const Outcome out = run(QUrl(server.url(QStringLiteral("/webshow/news.asp?id=7"))));
        QCOMPARE(out.kind, kind);
        if (kind == QLatin1String("newer"))
            QCOMPARE(out.args, QStringList({QStringLiteral("1.0.6"), offered, server.url(archive)}));
        else if (kind == QLatin1String("upToDate"))
            QCOMPARE(out.args, QStringList({QStringLiteral("1.0.6"), offered}));
        // There is exactly one request: the check reads the page but never fetches the archive it
        // offers.
        QCOMPARE(server.targets(), QStringList{QStringLiteral("/webshow/news.asp?id=7")});
        // Pins the Content-Type header the check sends with its request; the header names are
        // looked up in lower case.
        QCOMPARE(server.requests.first().headers.value("content-type"), QByteArray("text/XML"));
    }

    // clang-format off
    void check_unreadablePageIsAConnectionFailureWithItsReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // An empty path means no server at all; the address used is a closed loopback port.
        QTest::newRow("server down") << "" << "服务器拒绝连接";
        QTest::newRow("404") << "/missing.asp" << "服务器返回错误（HTTP 404）";
        QTest::newRow("500") << "/broken.asp" << "服务器返回错误（HTTP 500）";
        QTest::newRow("never answers") << "/silent.asp" << "服务器在 1 秒内没有回应";
        QTest::newRow("empty page") << "/empty.asp" << "服务器返回的页面是空的";
        // The route sends 3 MB without announcing a length, so the limit must be applied while
        // reading rather than from a header.
        QTest::newRow("page too large") << "/huge.asp" << "页面太大（超过 2 MB），没有读取";
        QTest::newRow("redirect loop") << "/loop.asp" << "页面转向形成了循环";
    }
    // clang-format on
    void check_unreadablePageIsAConnectionFailureWithItsReason()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        LoopbackHttp server;
        // Every route is registered in every row; only path decides which one is requested.
        LoopbackHttp::Route silent;
        silent.silent = true;
        server.route(QStringLiteral("/silent.asp"), silent);
        server.page(QStringLiteral("/empty.asp"), QByteArray());
        LoopbackHttp::Route broken;
        broken.status = 500;
        server.route(QStringLiteral("/broken.asp"), broken);
        LoopbackHttp::Route huge;
        huge.floodBytes = 3 * 1024 * 1024;
        huge.announceLength = false;
        server.route(QStringLiteral("/huge.asp"), huge);
        LoopbackHttp::Route loop;
        // Redirects to itself, so following the Location header can never end.
        loop.status = 302;
        loop.location = "/loop.asp";
        server.route(QStringLiteral("/loop.asp"), loop);
        QString address = server.url(path);
        if (path.isEmpty())
            address = test::closedAddress(QStringLiteral("/news.asp"));
        // Only the silent row shortens the limit to 1000 ms, matching the one second its expected
        // reason names; the other rows keep 5000 from init.
        if (path == QLatin1String("/silent.asp"))
            Settings::setText(keys::UpdateTimeoutMs, QStringLiteral("1000"));
        const Outcome out = run(QUrl(address));
        QCOMPARE(out.kind, QStringLiteral("connectionFailed"));
        QCOMPARE(out.args, QStringList{reason});
        // checked counts every result signal, so 1 means the failure was the only result reported.
        QCOMPARE(checked, 1); // and not "no update" as well
        // connectionFailure puts a fixed line and a newline in front of the reason.
        QCOMPARE(connectionFailure(reason), QStringLiteral("连接服务器失败，请检查网络或稍候再试！\n") + reason);
    }

    void check_searchesALargePageAwayFromTheWindowThread()
    {
        // Just under the size limit, "href" after "href" and one link at the
        // end; the old search looked at 300 characters for each and took
        // seconds on the window's thread.
        QByteArray page = QByteArray("href").repeated((NewsPageMaxBytes - 200) / 4);
        page += encodeGb18030(QStringLiteral(" <a href=\"/down/岚栖淘宝装修助手1.0.9.rar\">"));
        LoopbackHttp server;
        server.page(QStringLiteral("/news.htm"), page, "text/html; charset=gbk");
        // A generous fetch limit, so the result depends only on where the search runs, not on a
        // timeout.
        Settings::setText(keys::UpdateTimeoutMs, QStringLiteral("20000"));

        // The longest pause of the window's thread while the check runs.
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticks;
        // The timer fires every 10 ms while run's spy wait spins the event loop. Each tick
        // restarts the clock, so the largest gap seen is the longest time the window's thread was
        // blocked.
        connect(&ticks, &QTimer::timeout, this, [&] { longest = qMax(longest, sinceTick.restart()); });
        sinceTick.start();
        ticks.start(10);
        const Outcome out = run(QUrl(server.url(QStringLiteral("/news.htm"))));
        ticks.stop();
        QCOMPARE(out.kind, QStringLiteral("newer"));
        QCOMPARE(out.args.value(1), QStringLiteral("1.0.9"));
        QVERIFY2(longest < 1000 * LANQI_TIME_FACTOR, qPrintable(QString::number(longest)));
    }

    void check_usesTheNewsPageSettingAndKeepsACopy()
    {
        LoopbackHttp server;
        server.page(QStringLiteral("/news.htm"), newsPage({archive("1.0.6")}), "text/html; charset=gbk");
        // run passes an empty QUrl, which makes the check take its address from this setting.
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/news.htm")));
        UpdateCheck check;
        QSignalSpy page(&check, &UpdateCheck::pageFetched);
        QCOMPARE(run(QUrl(), &check).kind, QStringLiteral("upToDate"));
        QCOMPARE(server.targets(), QStringList{QStringLiteral("/news.htm")});
        QCOMPARE(page.size(), 1);
        // pageFetched carries the decoded text, so the GB18030 heading appears as Unicode.
        QVERIFY(page.first().first().toString().contains(QStringLiteral("最新动态")));
        QFile copy(WorkFolder::file(QStringLiteral("www1.htm")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy holds the raw bytes as served, followed by one extra "\r\n".
        QCOMPARE(copy.readAll(), newsPage({archive("1.0.6")}) + "\r\n");
    }

    void start_whileRunningDoesNothing()
    {
        LoopbackHttp server;
        LoopbackHttp::Route slow;
        // The 300 ms delay keeps the first check running while a second start is tried.
        slow.delayMs = 300;
        slow.body = newsPage({archive("1.0.7")});
        server.route(QStringLiteral("/news.htm"), slow);
        UpdateCheck check;
        QSignalSpy finished(&check, &UpdateCheck::finished);
        QVERIFY(check.start(QUrl(server.url(QStringLiteral("/news.htm")))));
        QVERIFY(check.isRunning());
        // The refused start sends nothing; the one request counted below proves it.
        QVERIFY(!check.start(QUrl(server.url(QStringLiteral("/news.htm")))));
        QVERIFY(finished.wait(5000));
        // Waits past the delay, so a late second finished signal or request from the refused start
        // would still be counted.
        QTest::qWait(400);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!check.isRunning());
        // Once finished, start works again; cancel ends it before the server goes out of scope.
        QVERIFY(check.start(QUrl(server.url(QStringLiteral("/news.htm")))));
        check.cancel();
    }

    void question_namesBothVersions()
    {
        QCOMPARE(newVersionQuestion(QStringLiteral("1.0.6"), QStringLiteral("1.0.7")),
                 QStringLiteral("  发现新版本，是否下载？\r\n\r\n  现用版本为： 1.0.6\r\n\r\n  最新版本为： 1.0.7"));
        // This is the running version every row above is compared against.
        QCOMPARE(UpdateCheck::runningVersion(), QStringLiteral("1.0.6"));
    }

private:
    // Runs one check to its end and returns its single result. It returns an empty kind if start
    // refuses, and "no end" if finished never comes within 10 s.
    Outcome run(const QUrl &address, UpdateCheck *given = nullptr)
    {
        UpdateCheck own;
        // A caller passes its own check when it also needs to spy on signals other than the
        // results.
        UpdateCheck &check = given ? *given : own;
        Outcome out;
        checked = 0;
        // The lambdas capture locals by reference. Using receiver as their context drops the
        // connections when run returns, so a later signal from a caller's check cannot write into
        // a dead Outcome.
        QObject receiver; // the connections end with this call
        connect(&check, &UpdateCheck::upToDate, &receiver, [&](const QString &running, const QString &offered) {
            out = {QStringLiteral("upToDate"), {running, offered}};
            ++checked;
        });
        connect(&check, &UpdateCheck::newerOffered, &receiver,
                [&](const QString &running, const QString &offered, const QUrl &link) {
                    out = {QStringLiteral("newer"), {running, offered, link.toString()}};
                    ++checked;
                });
        connect(&check, &UpdateCheck::noArchive, &receiver, [&] {
            out = {QStringLiteral("noArchive"), {}};
            ++checked;
        });
        connect(&check, &UpdateCheck::connectionFailed, &receiver, [&](const QString &reason) {
            out = {QStringLiteral("connectionFailed"), {reason}};
            ++checked;
        });
        QSignalSpy finished(&check, &UpdateCheck::finished);
        if (!check.start(address))
            return {};
        if (!finished.wait(10000))
            return {QStringLiteral("no end"), {}};
        // A short pause after finished lets any result signal still queued arrive and be counted
        // in checked.
        QTest::qWait(20);
        return out;
    }

    std::unique_ptr<QTemporaryDir> dir;
    // The number of result signals seen in the latest run; a correct check emits exactly one.
    int checked = 0;
};

LANQI_CORE_TEST_MAIN(NetUpdateCheckTest)
#include "net_updatecheck_test.moc"
