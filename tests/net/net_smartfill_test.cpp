// Smart fill against item pages served on loopback: the address checks, both
// readings of the page, the markers, and the failure timer with everything
// that may arrive after it.
#include "core/settings.h"
#include "core/textcodec.h"
#include "net/smartfill.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lanqi;
using test::LoopbackHttp;

// Lets ItemFields be held in a QVariant, which is how QSignalSpy records the argument of filled.
// qRegisterMetaType in initTestCase registers it at run time.
Q_DECLARE_METATYPE(lanqi::ItemFields)

namespace {

// itemPage puts this address in every page, and the rows expect it back unchanged as the picture
// field.
const QString Picture = QStringLiteral("http://img.example/bao/uploaded/i1/T1.jpg");

// Places the title in <title>, the picture in the data-src of the J_ImgBooth image, and the price
// inside the tb-rmb-num em. The tests that use it set no markers. The double space before
// data-hasZoom is part of the page text, and the row that expects the page's tail verbatim relies
// on it.
QString itemPage(const QString &title, const QString &price)
{
    return QStringLiteral("<html><head><title>%1</title></head><body>"
                          "<img id=\"J_ImgBooth\" data-src=\"%2\"  data-hasZoom=\"700\" />"
                          "<strong><em class=\"tb-rmb-num\">%3</em></strong></body></html>")
        .arg(title, Picture, price);
}

QString shown(const std::optional<QString> &v) { return v ? *v : QStringLiteral("<none>"); }

} // namespace

class NetSmartFillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        qRegisterMetaType<ItemFields>();
    }
    void init()
    {
        // init runs before each test function. A fresh directory and settings file keep markers or
        // timeouts changed by one test out of the next.
        dir = std::make_unique<QTemporaryDir>();
        Settings::setFile(dir->filePath(QStringLiteral("lanqi.ini")));
        // Loopback addresses stand in for the marketplace.
        Settings::setText(keys::MarketDomain, QStringLiteral("127.0.0.1"));
        // 5000 ms is the default timer for tests that do not set their own.
        Settings::setText(keys::SmartFillTimeoutMs, QStringLiteral("5000"));
    }
    void cleanup()
    {
        // The settings file is let go before the directory that holds it is removed.
        Settings::setFile(QString());
        dir.reset();
    }

    void fill_cutsTheFieldsFromThePage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("title");
        const QString dress = QStringLiteral("夏季新款连衣裙");
        QTest::newRow("GBK page with every marker")
            << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98.00")))
            << QByteArray("text/html; charset=GBK") << Picture << "98.00" << dress;
        // Everything between the price markers is taken, spaces and dash included.
        QTest::newRow("a price range is copied whole")
            << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98.00 - 128.00")))
            << QByteArray("text/html; charset=gbk") << Picture << "98.00 - 128.00" << dress;
        // Removing the class attribute removes the price's start marker. Only the price is lost;
        // the picture and title are still found.
        QTest::newRow("missing price marker")
            << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98"))
                                 .remove(QStringLiteral(" class=\"tb-rmb-num\"")))
            << QByteArray("text/html; charset=gbk") << Picture << "<none>" << dress;
        // The title ends at the "-淘宝网" suffix, not at </title>. Without it, the title runs from
        // the start marker to the end of the page, which is the long expected value here.
        QTest::newRow("title without the suffix keeps the rest")
            << encodeGb18030(itemPage(dress, QStringLiteral("98"))) << QByteArray("text/html; charset=gbk") << Picture
            << "98"
            << dress
                   + QStringLiteral("</title></head><body>"
                                    "<img id=\"J_ImgBooth\" data-src=\"")
                   + Picture
                   + QStringLiteral("\"  data-hasZoom=\"700\" />"
                                    "<strong><em class=\"tb-rmb-num\">98</em></strong></body></html>");
        QTest::newRow("UTF-8 page declared in the header")
            << itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("59")).toUtf8()
            << QByteArray("text/html; charset=utf-8") << Picture << "59" << dress;
        QTest::newRow("UTF-8 page declared in a meta tag")
            << (QStringLiteral("<meta charset=\"utf-8\">")
                + itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("59")))
                   .toUtf8()
            << QByteArray("text/html") << Picture << "59" << dress;
        // With no charset in the header or the page, the text is read as GBK, and the
        // GB18030-encoded page decodes correctly.
        QTest::newRow("GBK page declaring nothing keeps the GBK reading")
            << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98")))
            << QByteArray("text/html") << Picture << "98" << dress;
        // Appending one more character and chopping its last byte leaves a lone lead byte at the
        // end. With no Content-Type either, the fields are still found.
        QTest::newRow("a page cut off after a lead byte")
            << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98")) + QStringLiteral("岫"))
                   .chopped(1)
            << QByteArray() << Picture << "98" << dress;
    }
    void fill_cutsTheFieldsFromThePage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        LoopbackHttp server;
        server.page(QStringLiteral("/item.htm"), body, contentType);
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        QSignalSpy failed(&fill, &SmartFill::failed);
        // An empty string means start accepted the address. A refusal returns its message instead,
        // as start_refusesBeforeAnyRequest shows.
        QCOMPARE(fill.start(server.url(QStringLiteral("/item.htm?id=520"))), QString());
        QVERIFY(fill.isRunning());
        QVERIFY(filled.wait(10000));
        QVERIFY(!fill.isRunning());
        const auto fields = filled.first().first().value<ItemFields>();
        QTEST(shown(fields.picture), "picture");
        QTEST(shown(fields.price), "price");
        QTEST(shown(fields.title), "title");
        // Two readings of the same page, the first as the shop pages were always read.
        QCOMPARE(server.targets(), QStringList({"/item.htm?id=520", "/item.htm?id=520"}));
        QCOMPARE(server.requests.first().headers.value("content-type"), QByteArray("text/XML"));
        // A short extra wait shows nothing follows filled: exactly one filled and no failed.
        QTest::qWait(50);
        QVERIFY(failed.isEmpty());
        QCOMPARE(filled.size(), 1);
    }

    void fill_markersFollowTheSettings()
    {
        LoopbackHttp server;
        // The page has none of the default markers. The picture, whose marker is not set here,
        // must come back absent.
        server.page(QStringLiteral("/item.htm"), "<h1 class=\"t\">Shirt</h1><b>12.5</b>", "text/html; charset=utf-8");
        Settings::setText(keys::TitleStart, QStringLiteral("<h1 class=\"t\">"));
        Settings::setText(keys::TitleEnd, QStringLiteral("</h1>"));
        Settings::setText(keys::PriceStart, QStringLiteral("<b>"));
        Settings::setText(keys::PriceEnd, QStringLiteral("</b>"));
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        fill.start(server.url(QStringLiteral("/item.htm?id=1")));
        QVERIFY(filled.wait(10000));
        const auto fields = filled.first().first().value<ItemFields>();
        QCOMPARE(shown(fields.title), QStringLiteral("Shirt"));
        QCOMPARE(shown(fields.price), QStringLiteral("12.5"));
        QVERIFY(!fields.picture);
    }

    void start_refusesBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("Tmall-like") << "https://detail.tmall.com/item.htm?id=520"
                                    << QString::fromUtf16(NotMarketplaceMessage);
        QTest::newRow("no id=") << "http://127.0.0.1:%1/item.htm?item=520" << QString::fromUtf16(NoItemIdMessage);
        // An empty address gets the same message as an address outside the marketplace.
        QTest::newRow("empty") << "" << QString::fromUtf16(NotMarketplaceMessage);
    }
    void start_refusesBeforeAnyRequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        LoopbackHttp server;
        // The Tmall-like address is tried against the marketplace's own domain.
        if (!address.contains(QLatin1String("%1")))
            Settings::setText(keys::MarketDomain, QStringLiteral("taobao.com"));
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        QSignalSpy failed(&fill, &SmartFill::failed);
        // The "no id=" row points at the live server, so it shows the address is refused before
        // any request, even though its host would answer.
        QCOMPARE(fill.start(address.replace(QLatin1String("%1"), QString::number(server.port()))), message);
        QVERIFY(!fill.isRunning());
        QTest::qWait(100);
        QVERIFY(server.requests.isEmpty());
        // A refusal is reported only through start's return value; neither signal is emitted.
        QVERIFY(filled.isEmpty() && failed.isEmpty());
    }

    void fill_failsAfterTheTimerSayingWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("never answers") << "/silent.htm"
                                       << "服务器在 1.5 秒内没有回应";
        QTest::newRow("404") << "/gone.htm"
                             << "服务器返回错误（HTTP 404）";
        QTest::newRow("500") << "/broken.htm"
                             << "服务器返回错误（HTTP 500）";
        QTest::newRow("50 MB page") << "/huge.htm"
                                    << "页面太大（超过 8 MB），没有读取";
        QTest::newRow("redirect loop") << "/loop.htm"
                                       << "页面转向形成了循环";
        QTest::newRow("redirect out of the marketplace") << "/away.htm"
                                                         << "页面转向了别的网站（localhost）";
        QTest::newRow("refused") << ""
                                 << "服务器拒绝连接";
    }
    void fill_failsAfterTheTimerSayingWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        LoopbackHttp server;
        LoopbackHttp::Route silent;
        silent.silent = true;
        server.route(QStringLiteral("/silent.htm"), silent);
        LoopbackHttp::Route broken;
        broken.status = 500;
        server.route(QStringLiteral("/broken.htm"), broken);
        LoopbackHttp::Route huge;
        huge.floodBytes = 50LL * 1024 * 1024;
        huge.announceLength = false;
        server.route(QStringLiteral("/huge.htm"), huge);
        LoopbackHttp::Route loop;
        loop.status = 302;
        // Every address gets "?id=1" appended, so "/loop.htm?id=1" redirects to itself.
        loop.location = "/loop.htm?id=1";
        server.route(QStringLiteral("/loop.htm"), loop);
        // The same server by another name: another host all the same.
        LoopbackHttp::Route away;
        away.status = 302;
        away.location = QStringLiteral("http://localhost:%1/item.htm?id=1").arg(server.port()).toLatin1();
        server.route(QStringLiteral("/away.htm"), away);
        // The page the outside redirect points to exists and would fill. The last check shows it
        // is never requested.
        server.page(QStringLiteral("/item.htm"), encodeGb18030(itemPage(QStringLiteral("别处-淘宝网"), "1")));
        // The page that never comes is given up on soon; the others get the time
        // to fail on their own however busy the machine is.
        const int timeoutMs = path == QLatin1String("/silent.htm") ? 1500 : 3000;
        Settings::setText(keys::SmartFillTimeoutMs, QString::number(timeoutMs));
        QString address = server.url(path + QStringLiteral("?id=1"));
        if (path.isEmpty()) {
            // The listening server is destroyed at the end of this block. Its port is then free,
            // nothing is listening when the fill connects, and the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/item.htm?id=1").arg(closed.serverPort());
        }

        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        QSignalSpy failed(&fill, &SmartFill::failed);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fill.start(address), QString());
        QVERIFY(failed.wait(10000));
        // The timer's, however early the request failed (a coarse timer may fire
        // a little early).
        QVERIFY(clock.elapsed() >= timeoutMs * 9 / 10);
        // The failure message is a fixed first line followed by the fetch's reason.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("填写失败，请检查网络是否正常！\n") + reason);
        QVERIFY(!fill.isRunning());
        QVERIFY(filled.isEmpty());
        QVERIFY(!server.targets().contains(QStringLiteral("/item.htm?id=1"))); // nothing read from elsewhere
    }

    void fill_followsRedirectsWithinTheMarketplace()
    {
        LoopbackHttp server;
        LoopbackHttp::Route moved;
        moved.status = 301;
        // A redirect to a relative path stays on the same host and is followed. The title then
        // comes from the new page.
        moved.location = "/item.htm?id=7";
        server.route(QStringLiteral("/old.htm"), moved);
        server.page(QStringLiteral("/item.htm"), encodeGb18030(itemPage(QStringLiteral("新址-淘宝网"), "7")),
                    "text/html; charset=gbk");
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        fill.start(server.url(QStringLiteral("/old.htm?id=7")));
        QVERIFY(filled.wait(10000));
        QCOMPARE(shown(filled.first().first().value<ItemFields>().title), QStringLiteral("新址"));
    }

    void answerAfterTheFailure_isDropped()
    {
        LoopbackHttp server;
        LoopbackHttp::Route late;
        // The 800 ms delay is well past the 300 ms timer, so the fill fails first and the page
        // arrives afterwards.
        late.delayMs = 800;
        late.body = encodeGb18030(itemPage(QStringLiteral("迟到-淘宝网"), QStringLiteral("1")));
        server.route(QStringLiteral("/late.htm"), late);
        Settings::setText(keys::SmartFillTimeoutMs, QStringLiteral("300"));
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        QSignalSpy failed(&fill, &SmartFill::failed);
        fill.start(server.url(QStringLiteral("/late.htm?id=1")));
        QVERIFY(failed.wait(5000));
        QTest::qWait(1200); // the page would have come by now
        QVERIFY(filled.isEmpty());
        QCOMPARE(failed.size(), 1);
        // The page text that arrives after the failure is not kept either.
        QCOMPARE(fill.pageText(), QString());
    }

    void secondReadingThatNeverComes_keepsTheFirst()
    {
        LoopbackHttp server;
        LoopbackHttp::Route once;
        once.body = encodeGb18030(itemPage(QStringLiteral("衬衫-淘宝网"), QStringLiteral("39")));
        // The route answers only once, so the second reading never comes. With an 800 ms timer,
        // the first reading alone must still give filled and no failure.
        once.answerCount = 1;
        server.route(QStringLiteral("/item.htm"), once);
        Settings::setText(keys::SmartFillTimeoutMs, QStringLiteral("800"));
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        QSignalSpy failed(&fill, &SmartFill::failed);
        fill.start(server.url(QStringLiteral("/item.htm?id=1")));
        QVERIFY(filled.wait(5000));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(shown(filled.first().first().value<ItemFields>().title), QStringLiteral("衬衫"));
        QVERIFY(failed.isEmpty());
    }

    void newStartOrDestruction_dropsTheOldFill()
    {
        LoopbackHttp server;
        LoopbackHttp::Route slow;
        // The 500 ms delay keeps the old page unanswered while the fill is restarted.
        slow.delayMs = 500;
        slow.body = encodeGb18030(itemPage(QStringLiteral("旧-淘宝网"), QStringLiteral("1")));
        server.route(QStringLiteral("/old.htm"), slow);
        server.page(QStringLiteral("/new.htm"),
                    encodeGb18030(itemPage(QStringLiteral("新-淘宝网"), QStringLiteral("2"))),
                    "text/html; charset=gbk");
        SmartFill fill;
        QSignalSpy filled(&fill, &SmartFill::filled);
        fill.start(server.url(QStringLiteral("/old.htm?id=1")));
        // Waiting until the old request has reached the server makes the restart drop a fetch
        // already in flight.
        QTRY_COMPARE(server.requests.size(), 1);
        fill.start(server.url(QStringLiteral("/new.htm?id=2")));
        QVERIFY(filled.wait(5000));
        // 900 ms is past the old page's 500 ms delay.
        QTest::qWait(900); // the old page would have come by now
        QCOMPARE(filled.size(), 1);
        QCOMPARE(shown(filled.first().first().value<ItemFields>().title), QStringLiteral("新"));

        // A fill whose owner goes away reports to no one and breaks nothing.
        auto *gone = new SmartFill;
        bool reported = false;
        connect(gone, &SmartFill::filled, this, [&] { reported = true; });
        connect(gone, &SmartFill::failed, this, [&] { reported = true; });
        gone->start(server.url(QStringLiteral("/old.htm?id=1")));
        // Four requests: one from the dropped old fill, two readings from the new one, and now the
        // first request of `gone`, so it is in flight when deleted.
        QTRY_COMPARE(server.requests.size(), 4);
        delete gone;
        QTest::qWait(900);
        QVERIFY(!reported);
    }

private:
    // Holds the settings file; it is made in init and removed in cleanup around each test
    // function.
    std::unique_ptr<QTemporaryDir> dir;
};

LANQI_CORE_TEST_MAIN(NetSmartFillTest)
#include "net_smartfill_test.moc"
