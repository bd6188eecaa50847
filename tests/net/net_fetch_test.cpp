// The fetch layer and the download against a loopback server: never a cached
// copy, the page text as the shop pages are read, and every way a page can
// misbehave ending in a failure rather than a crash or a hang.
#include "core/textcodec.h"
#include "net/download.h"
#include "net/fetch.h"
#include "support/files.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

using namespace lanqi;
using test::LoopbackHttp;

namespace {

// Runs a fetch to its end; nullopt if it never reported.
std::optional<FetchResult> fetchNow(const QUrl &url, const FetchOptions &options = {}, int waitMs = 20000)
{
    // The context is the receiver the fetch is tied to and lives only in this frame. If the wait
    // runs out, leaving destroys it, and a fetch whose owner is gone reports nothing
    // (fetch_droppedByItsOwnerReportsNothing checks this), so the lambda never writes into a dead
    // `result`.
    QObject context;
    std::optional<FetchResult> result;
    fetchPage(
        url, &context, [&](const FetchResult &r) { result = r; }, options);
    // qWaitFor keeps running the event loop, and the reply can only arrive while that loop runs.
    // It stops as soon as the callback has filled `result`, or after waitMs.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, waitMs))
        return std::nullopt;
    return result;
}

// Follows the same pattern for viewSource, whose callback also receives the FetchResult. That
// result is ignored here, so any failure can show only as the text itself, which the tests expect
// to be an empty QString rather than nullopt.
std::optional<QString> viewSourceNow(const QUrl &url)
{
    QObject context;
    std::optional<QString> text;
    viewSource(url, &context, [&](const QString &t, const FetchResult &) { text = t; });
    if (!QTest::qWaitFor([&] { return text.has_value(); }, 20000))
        return std::nullopt;
    return text;
}

// A file that is missing or cannot be read becomes the marker "<missing>". A comparison against
// expected contents then fails visibly instead of passing against an empty expectation.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class NetFetchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every request goes to a loopback address. With no application proxy, a proxy set in the
    // environment cannot take over those requests.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void fetch_neverServesACachedCopy()
    {
        LoopbackHttp server;
        LoopbackHttp::Route r;
        r.body = "fresh";
        // A day-long max-age and a Last-Modified date are exactly what would let a cache answer
        // the second fetch itself or turn it into a conditional request.
        r.headers = {{"Cache-Control", "public, max-age=86400"}, {"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}};
        server.route(QStringLiteral("/page.htm"), r);
        for (int i = 0; i < 2; ++i) {
            const auto result = fetchNow(QUrl(server.url(QStringLiteral("/page.htm"))));
            QVERIFY(result && result->ok());
            QCOMPARE(result->body, QByteArray("fresh"));
        }
        // Two requests at the server mean neither fetch was answered locally. With no
        // if-modified-since on the last one, the second fetch was not made conditional either.
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(!server.requests.last().headers.contains("if-modified-since"));
    }

    void viewSource_sendsTextXmlAndReadsGbkAsFarAsItGoes()
    {
        LoopbackHttp server;
        // "岫云斋" and the lead byte of a fourth character the body was cut off in.
        server.page(QStringLiteral("/cut.htm"), QByteArray("<p>") + QByteArray::fromHex("e1b6d4c6d5abe1"),
                    "text/html; charset=gbk");
        const auto text = viewSourceNow(QUrl(server.url(QStringLiteral("/cut.htm"))));
        QVERIFY(text);
        // The trailing lead byte is dropped rather than decoded into a replacement character. The
        // text ends at the last whole character.
        QCOMPARE(*text, QStringLiteral("<p>岫云斋"));
        // Both header values are compared exactly, capitalisation included, on the very first
        // request viewSource makes.
        QCOMPARE(server.requests.first().headers.value("content-type"), QByteArray("text/XML"));
        QCOMPARE(server.requests.first().headers.value("cache-control"), QByteArray("no-cache"));
    }

    void viewSource_anyFailureIsTheEmptyText()
    {
        LoopbackHttp server;
        // Three different failures all end in the callback with an empty string: a 404 from a live
        // server, a port nothing listens on, and an address that cannot be fetched.
        QCOMPARE(viewSourceNow(QUrl(server.url(QStringLiteral("/missing.htm")))), QString());
        QCOMPARE(viewSourceNow(QUrl(test::closedAddress(QStringLiteral("/")))), QString());
        QCOMPARE(viewSourceNow(QUrl(QStringLiteral("item.example/item.htm?id=1"))), QString()); // no scheme
    }

    void fetch_reportsTheDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("charset");
        // The header's charset wins over the meta tag, and it is reported in lower case: "UTF-8"
        // comes back as "utf-8".
        QTest::newRow("header") << QByteArray("text/html; charset=UTF-8") << QByteArray("<meta charset=gbk>")
                                << "utf-8";
        // The meta tag is read only because the header names no charset, and the quotes around its
        // value are not part of the result.
        QTest::newRow("meta when the header has none")
            << QByteArray("text/html") << QByteArray("<meta charset=\"gbk\">") << "gbk";
        // With neither a Content-Type nor a meta tag, the charset is empty, but the fetch still
        // counts as ok with status 200.
        QTest::newRow("none") << QByteArray() << QByteArray("<p>x</p>") << "";
    }
    void fetch_reportsTheDeclaredCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, charset);
        LoopbackHttp server;
        server.page(QStringLiteral("/p"), body, contentType);
        const auto result = fetchNow(QUrl(server.url(QStringLiteral("/p"))));
        QVERIFY(result && result->ok());
        QCOMPARE(result->charset, charset);
        QCOMPARE(result->status, 200);
    }

    void fetch_givesUpCleanlyWithItsReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("requests");
        // The last column is the number of requests the server saw. "/loop" points at itself, so
        // the repeat is caught after one request. "/ping" and "/pong" point at each other, so the
        // loop shows when "/ping" comes round again after two.
        QTest::newRow("redirect to itself") << "/loop" << 0 << reason::redirectLoop() << 1;
        QTest::newRow("redirect loop of two") << "/ping" << 0 << reason::redirectLoop() << 2;
        // Each link points to a new address (n=0 to n=1 and so on), so no loop is seen. Five
        // redirects are followed, giving requests for n=0 through n=5, which is six. The sixth
        // redirect, to n=6, is refused unasked.
        QTest::newRow("redirect chain past the limit") << "/chain?n=0" << 0 << reason::tooManyRedirects(5) << 6;
        // 8 << 20 is the 8 MiB cap. "/big" declares its size in Content-Length and "/flood" does
        // not. Both give the same reason, so the cap holds whether the size is known up front or
        // only counted as data arrives.
        QTest::newRow("50 MB announced") << "/big" << 0 << reason::tooLarge(8 << 20) << 1;
        QTest::newRow("50 MB unannounced") << "/flood" << 0 << reason::tooLarge(8 << 20) << 1;
        // Only this row sets a timeout, and 300 ms appears in the reason as 0.3 seconds.
        QTest::newRow("never answers") << "/silent" << 300 << QStringLiteral("服务器在 0.3 秒内没有回应") << 1;
        QTest::newRow("404") << "/nothing" << 0 << QStringLiteral("服务器返回错误（HTTP 404）") << 1;
        QTest::newRow("500") << "/broken" << 0 << QStringLiteral("服务器返回错误（HTTP 500）") << 1;
        // An empty path swaps in a closed address, so the loopback server itself is never asked
        // and the request count is zero.
        QTest::newRow("refused") << "" << 0 << QStringLiteral("服务器拒绝连接") << 0;
    }
    void fetch_givesUpCleanlyWithItsReason()
    {
        QFETCH(QString, path);
        QFETCH(int, timeoutMs);
        QFETCH(QString, reason);
        QFETCH(int, requests);
        LoopbackHttp server;
        LoopbackHttp::Route loop;
        loop.status = 302;
        loop.location = "/loop";
        server.route(QStringLiteral("/loop"), loop);
        loop.location = "/pong";
        server.route(QStringLiteral("/ping"), loop);
        loop.location = "/ping";
        server.route(QStringLiteral("/pong"), loop);
        // Ten links, n=0 to n=9, are more than the redirect limit, so the limit ends the chain
        // rather than the chain's end.
        for (int i = 0; i < 10; ++i) {
            loop.location = "/chain?n=" + QByteArray::number(i + 1);
            server.route(QStringLiteral("/chain?n=%1").arg(i), loop);
        }
        LoopbackHttp::Route big;
        // 50 MiB is 6.25 times the 8 MiB cap.
        big.floodBytes = 50LL * 1024 * 1024;
        server.route(QStringLiteral("/big"), big);
        big.announceLength = false;
        server.route(QStringLiteral("/flood"), big);
        LoopbackHttp::Route silent;
        silent.silent = true;
        server.route(QStringLiteral("/silent"), silent);
        LoopbackHttp::Route broken;
        broken.status = 500;
        broken.body = "oops";
        server.route(QStringLiteral("/broken"), broken);
        QString address = server.url(path);
        if (path.isEmpty())
            address = test::closedAddress(QStringLiteral("/"));

        FetchOptions options;
        // A zero in the table keeps FetchOptions' own timeout.
        if (timeoutMs)
            options.timeoutMs = timeoutMs;
        QElapsedTimer clock;
        clock.start();
        const auto result = fetchNow(QUrl(address), options);
        QVERIFY(result);
        QVERIFY(!result->ok());
        QCOMPARE(result->error, reason);
        QVERIFY(result->body.isEmpty());
        // No failure may take anywhere near the helper's 20-second wait. On failure the message
        // shows the elapsed milliseconds.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server.requests.size(), requests);
    }

    void fetch_followsRedirectsOnlyWithinTheDomain_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("reason"); // empty: the page comes
        // With no domain set, a redirect to any host is followed, which makes two requests.
        QTest::newRow("any host without a domain") << ""
                                                   << "";
        QTest::newRow("the domain's own host") << "localhost"
                                               << "";
        // "localhost" ends in the letters "host" but is neither that host nor under it, so a match
        // on the ending alone is not enough.
        QTest::newRow("a host that only ends in the same letters")
            << "host" << reason::redirectElsewhere(QStringLiteral("localhost"));
        // The first request goes to the server by address and is allowed. The redirect names the
        // same server as localhost and is refused, because hosts are compared by name.
        QTest::newRow("another host") << "127.0.0.1" << reason::redirectElsewhere(QStringLiteral("localhost"));
    }
    void fetch_followsRedirectsOnlyWithinTheDomain()
    {
        QFETCH(QString, domain);
        QFETCH(QString, reason);
        LoopbackHttp server;
        server.page(QStringLiteral("/page.htm"), "there");
        LoopbackHttp::Route away;
        away.status = 301;
        // Sends the client to the same loopback server under the name localhost, so only the host
        // name differs from the starting address.
        away.location = QStringLiteral("http://localhost:%1/page.htm").arg(server.port()).toLatin1();
        server.route(QStringLiteral("/away.htm"), away);
        FetchOptions options;
        options.redirectDomain = domain;
        const auto result = fetchNow(QUrl(server.url(QStringLiteral("/away.htm"))), options);
        QVERIFY(result);
        QCOMPARE(result->error, reason);
        QCOMPARE(result->body, reason.isEmpty() ? QByteArray("there") : QByteArray());
        // Refused before the other host was asked.
        QCOMPARE(server.requests.size(), reason.isEmpty() ? 2 : 1);
    }

    void fetch_droppedByItsOwnerReportsNothing()
    {
        LoopbackHttp server;
        LoopbackHttp::Route late;
        // The 200 ms delay keeps both fetches unanswered while one loses its owner and the other
        // is cancelled.
        late.delayMs = 200;
        late.body = "late";
        server.route(QStringLiteral("/late"), late);

        bool called = false;
        // Two ways to stop a fetch are tested: deleting the owner given to fetchPage, and calling
        // cancel() on the Fetch it returns.
        auto *owner = new QObject;
        fetchPage(QUrl(server.url(QStringLiteral("/late"))), owner, [&](const FetchResult &) { called = true; });
        QObject other;
        Fetch *cancelled
            = fetchPage(QUrl(server.url(QStringLiteral("/late"))), &other, [&](const FetchResult &) { called = true; });
        // Waiting until both requests have reached the server makes both stops hit fetches already
        // in flight.
        QTRY_COMPARE(server.requests.size(), 2);
        delete owner;
        cancelled->cancel();
        // 600 ms is three times the server's delay, so both answers would have been delivered by
        // now.
        QTest::qWait(600);
        QVERIFY(!called);
    }

    void download_streamsIntoTheFileAndReportsProgress()
    {
        LoopbackHttp server;
        QByteArray body;
        // 300,000 bytes cycling through the alphabet, so a lost or misplaced stretch changes the
        // comparison.
        for (int i = 0; i < 300000; ++i)
            body += char('a' + i % 26);
        server.page(QStringLiteral("/pack.rar"), body, "application/octet-stream");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("pack.rar"));
        // The target already holds "old", so the saved file must replace it whole rather than
        // append to it or leave part of it behind.
        QVERIFY(lanqi::test::writeBytes(target, "old"));
        Download download(QUrl(server.url(QStringLiteral("/pack.rar"))), target);
        QSignalSpy progress(&download, &Download::progress);
        QSignalSpy finished(&download, &Download::finished);
        QVERIFY(download.start());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().value<Download::Outcome>(), Download::Outcome::Saved);
        QCOMPARE(fileBytes(target), body);
        QVERIFY(!progress.isEmpty());
        // The last progress report's first argument is the total byte count, here 300,000.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(body.size()));
    }

    void download_failureLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<int>("outcome");
        QTest::newRow("404") << "/gone.rar" << false << int(Download::Outcome::NetworkFailed);
        QTest::newRow("disk full") << "/pack.rar" << true << int(Download::Outcome::WriteFailed);
    }
    void download_failureLeavesTheOldFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, diskFull);
        QFETCH(int, outcome);
        LoopbackHttp server;
        LoopbackHttp::Route pack;
        // 4 MiB is sixteen times the 256 KiB limit set below, so writing fails long before the
        // body ends.
        pack.floodBytes = 4 * 1024 * 1024;
        server.route(QStringLiteral("/pack.rar"), pack);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("pack.rar"));
        QVERIFY(lanqi::test::writeBytes(target, "old"));

        // A file size limit stands in for a full disk: writes past it fail
        // with an error, as they would on a full one.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored,
        // the write returns an error instead, which the download must turn into WriteFailed.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        if (diskFull) {
            rlimit small = saved;
            // Only the soft limit is lowered. Raising it back to the saved value later stays
            // within the unchanged hard limit.
            small.rlim_cur = 256 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        Download download(QUrl(server.url(path)), target);
        QSignalSpy finished(&download, &Download::finished);
        QVERIFY(download.start());
        const bool ended = finished.wait(20000);
        // The limit and the signal are restored before any check. A failing QVERIFY returns from
        // the function and would otherwise leave the limit and the ignored signal in place for the
        // tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(ended);
        QCOMPARE(int(finished.first().first().value<Download::Outcome>()), outcome);
        QVERIFY(!download.reason().isEmpty());
        // After either failure the old bytes are intact and pack.rar is the only file in the
        // directory, so no partial or temporary file is left beside it.
        QCOMPARE(fileBytes(target), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pack.rar")});
    }

    void download_unwritableTargetStartsNothing()
    {
        LoopbackHttp server;
        // The parent directory does not exist, so start() must refuse at once. The 100 ms wait
        // gives any stray request time to show at the server.
        Download download(QUrl(server.url(QStringLiteral("/pack.rar"))), QStringLiteral("/nonexistent-dir/x/pack.rar"));
        QVERIFY(!download.start());
        QTest::qWait(100);
        QVERIFY(server.requests.isEmpty());
    }
};

LANQI_CORE_TEST_MAIN(NetFetchTest)
#include "net_fetch_test.moc"
