// The home page: tools in their windows, tutorials and links in the system's
// browser, the welcome cover of the news panel, and the update check as the
// button and the link label run it.
#include "app/feedback/mailwindow.h"
#include "app/feedback/webformwindow.h"
#include "app/home/homelinks.h"
#include "app/home/homepage.h"
#include "app/home/newspanel.h"
#include "app/home/updatewindow.h"
#include "app/mainwindow.h"
#include "core/settings.h"
#include "core/textcodec.h"
#include "framework/previewwindow.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineView>

using namespace lanqi;
using test::LoopbackHttp;

namespace {
// Runs a callback at each paint of the widget it watches.
class PaintWatch : public QObject {
public:
    // Stores the callback only; nothing happens until the watcher is installed as an event filter
    // on a widget, as browsers_startOnlyOnceTheWindowHasBeenPainted does with the main window.
    explicit PaintWatch(std::function<void()> onPaint)
        : m_onPaint(std::move(onPaint))
    { }
    // Runs the callback at each Paint event of the watched object. Whether the callback acts on
    // the first paint only is up to the callback.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        // Returning false lets every event, paints included, go on to the widget, so watching
        // never stops the window from drawing.
        return false;
    }

private:
    // Supplied by the test; it may capture the test's locals by reference, so the filter must be
    // removed before those locals end.
    std::function<void()> m_onPaint;
};

// The update check reads its answer from the one link in this page. For example, an href ending in
// 岚栖淘宝装修助手1.0.7.rar makes the check offer 1.0.7 and propose that file name. The text is encoded as
// GB18030 while the routes declare gbk.
QByteArray newsPage(const QString &href)
{
    return encodeGb18030(QStringLiteral("<html><body>最新动态<a href=\"%1\">下载</a></body></html>").arg(href));
}
} // namespace

class HomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    // Fresh sandbox, scripted dialogs and URL recorder for every test, made before any test calls
    // open(), so all three exist for the whole life of the window.
    void init()
    {
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
        recorder = std::make_unique<test::UrlRecorder>();
    }
    // Releases the main window first, then the preview windows and the recorder. Dialogs and
    // sandbox go last, only after the wait below, so they outlive every window of the test.
    void cleanup()
    {
        window.reset();
        closePreviewWindows();
        recorder.reset();
        // QTRY_VERIFY polls while running the event loop, so windows that close later still get to
        // finish. A window still loaded after the timeout fails this test instead of leaking into
        // the next one.
        QTRY_VERIFY(!UpdateWindow::loaded() && !MailWindow::loaded() && !WebFormWindow::loaded());
        dialogs.reset();
        sandbox.reset();
    }

    // Tools 0, 1 and 8 each open the small window Form7 with its own caption, size and browser
    // geometry, and close a shown Form3. Tool 2 uses the maximized Form3 instead.
    void fixedTools_openInForm7WithTheirCaptionAndSize()
    {
        // Only the requested URL is compared below, so these pages need not actually load.
        Settings::setText(keys::ToolParcelTracking, QStringLiteral("http://127.0.0.1:9/kuaidi.htm"));
        Settings::setText(keys::ToolCalculator, QStringLiteral("http://127.0.0.1:9/calc.swf"));
        Settings::setText(keys::ToolAvatar, QStringLiteral("http://127.0.0.1:9/avatar.htm"));
        open();
        struct Case {
            int index;
            QString caption;
            QSize client; // twips / 15
            QRect browser;
            QString page;
        };
        // The browser need not match the client size. In case 0 it is 13 pixels wider (563 against
        // 550). In case 8 it sits at (-5, -2) and is 24 pixels wider (567 against 543).
        const QList<Case> cases = {
            {0,
             QStringLiteral("快递查询"),
             {550, 457},
             {0, 0, 563, 457},
             QStringLiteral("http://127.0.0.1:9/kuaidi.htm")},
            {1, QStringLiteral("计算器"), {533, 613}, {0, 0, 533, 613}, QStringLiteral("http://127.0.0.1:9/calc.swf")},
            {8,
             QStringLiteral("个性头像"),
             {543, 607},
             {-5, -2, 567, 607},
             QStringLiteral("http://127.0.0.1:9/avatar.htm")},
        };
        for (const Case &c : cases) {
            // Shown again before each click, so every case checks that the tool click closes
            // Form3.
            previewWindow(PreviewWindowKind::Form3)->show(); // closed first
            button(QStringLiteral("Command28(%1)").arg(c.index))->click();
            QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
            PreviewWindow *w = loadedPreviewWindow(PreviewWindowKind::Form7);
            QVERIFY(w && w->isVisible());
            QCOMPARE(w->windowTitle(), c.caption);
            QCOMPARE(w->size(), c.client);
            QCOMPARE(w->browser()->geometry(), c.browser);
            QCOMPARE(w->browser()->page()->requestedUrl(), QUrl(c.page));
        }

        // "快递查询" then "PS在线": only the maximized window, under the tool's caption.
        Settings::setText(keys::ToolPsOnline, QStringLiteral("http://127.0.0.1:9/ps/"));
        // Tool 0 leaves a Form7 loaded. The click on tool 2 that follows must unload it and open
        // Form3.
        button(QStringLiteral("Command28(0)"))->click();
        button(QStringLiteral("Command28(2)"))->click();
        QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form7));
        PreviewWindow *w = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(w && w->isVisible());
        QVERIFY(w->isMaximized());
        QCOMPARE(w->windowTitle(), QStringLiteral("PS在线"));
        QCOMPARE(w->browser()->page()->requestedUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/ps/")));
        // Comparing the pointer below proves the click reused the loaded Form3 and did not make a
        // new window.
        button(QStringLiteral("Command28(6)"))->click(); // the same window takes the next tool's caption
        QCOMPARE(loadedPreviewWindow(PreviewWindowKind::Form3), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("美图美容"));
    }

    void upload_opensTheServiceWithTheAccountAndCleansItsPage()
    {
        LoopbackHttp server;
        // The loopback server records every request, so the query the upload page sends can be
        // read back below.
        server.page(QStringLiteral("/upload.asp"), "<html><body>upload</body></html>");
        Settings::setText(keys::UploadService, server.url(QStringLiteral("/upload.asp")));
        // Quotes and a closing tag in a setting must not break the page.
        Settings::setText(keys::UploadUser, QStringLiteral("店主 a&b"));
        // Space, ampersand, quotes and a closing script tag all have to arrive fully decoded and
        // unchanged in the query checked below.
        Settings::setText(keys::UploadPassword, QStringLiteral("p'w\"</script>"));
        Settings::setText(keys::UploadClassId, QStringLiteral("7"));
        open();
        button(QStringLiteral("Command28(7)"))->click();
        PreviewWindow *w = loadedPreviewWindow(PreviewWindowKind::Form7);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("云空间-免费上传图片"));
        QCOMPARE(w->size(), QSize(862, 555));
        QCOMPARE(w->browser()->geometry(), QRect(0, 0, 862, 555));
        // Both files land in the sandbox's work directory, and the cleanup timer is armed to
        // remove the page later.
        QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("shanctup.htm"))));
        QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("freepUpload.js"))));
        QVERIFY(window->cleanupTimer()->isActive());

        // The long timeout leaves time for the web engine to start and for the page to request the
        // service.
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 60000);
        // The recorded target is a path with a query; parsed as a relative QUrl, it lets QUrlQuery
        // read the items by name.
        const QUrlQuery query(QUrl(server.requests.first().target));
        QCOMPARE(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("店主 a&b"));
        QCOMPARE(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded),
                 QStringLiteral("p'w\"</script>"));
        QCOMPARE(query.queryItemValue(QStringLiteral("classid"), QUrl::FullyDecoded), QStringLiteral("7"));
        // The dialog of 850 x 505 holds the service's page.
        QCOMPARE(test::evaluate(w->browser(), QStringLiteral("document.getElementById('freepUploadFrame').width"))
                     .toString(),
                 QStringLiteral("850"));

        // Restarting the timer at 20 ms runs the cleanup now rather than at its own interval. Only
        // shanctup.htm is deleted; freepUpload.js stays.
        window->cleanupTimer()->start(20);
        QTRY_VERIFY(!window->cleanupTimer()->isActive());
        QVERIFY(!QFile::exists(sandbox->workFile(QStringLiteral("shanctup.htm"))));
        QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("freepUpload.js"))));
    }

    void tutorialsAndLinks_openTheSystemBrowser()
    {
        Settings::setText(keys::TutorialSite, QStringLiteral("https://daxue.example/"));
        Settings::setText(keys::TutorialSpm, QStringLiteral("s1"));
        Settings::setText(keys::TutorialHome, QStringLiteral("https://daxue.example/home"));
        Settings::setText(keys::ShopPage, QStringLiteral("https://shop.example/lanqi/"));
        Settings::setText(keys::UserGroupNumber, QStringLiteral("123456"));
        Settings::setText(keys::UserGroupJoinPage, QStringLiteral("https://group.example/join"));
        open();
        // Each template takes an already percent-encoded keyword through arg(). The spm=s1 part
        // comes from the TutorialSpm setting set above.
        const QString categ = QStringLiteral("https://daxue.example/search/categ-c549-p-k%1-s-o-t-f.htm?spm=s1");
        const QString list = QStringLiteral("https://daxue.example/search/list-c-p-k%1-s-o-t-f.htm?spm=s1");
        // Row i - 9 lists, in order, the URLs that button Command28(i) must open. The second row
        // has two, because that button opens the shop page first and then a search list.
        const QList<QStringList> expected = {
            {categ.arg(QStringLiteral("%E5%BC%80%E5%BA%97%E6%B5%81%E7%A8%8B"))},
            {QStringLiteral("https://shop.example/lanqi/"), list.arg(QStringLiteral("%E5%AE%9A%E4%BD%8D"))},
            {categ.arg(QStringLiteral("%E5%BA%97%E9%93%BA%E8%AE%BE%E7%BD%AE"))},
            {list.arg(QStringLiteral("%E5%85%8D%E8%B4%B9%E5%BC%95%E6%B5%81"))},
            {list.arg(QStringLiteral("%E6%90%9C%E7%B4%A2%E6%8E%92%E5%90%8D"))},
            {list.arg(QStringLiteral("%E5%85%B3%E8%81%94%E8%90%A5%E9%94%80"))},
            {list.arg(QStringLiteral("ps"))},
            {list.arg(QStringLiteral("%E8%BD%AC%E5%8C%96%E7%8E%87"))},
            {QStringLiteral("https://daxue.example/home")},
        };
        // Buttons 9 to 17 are the tutorial buttons. Each URL is compared as its encoded Latin-1
        // text, so the percent-encoding must match character for character.
        for (int i = 9; i <= 17; ++i) {
            recorder->opened.clear();
            QPushButton *b = button(QStringLiteral("Command28(%1)").arg(i));
            b->click();
            QStringList got;
            for (const QUrl &u : recorder->opened)
                got << QString::fromLatin1(u.toEncoded());
            QCOMPARE(got, expected.at(i - 9));
        }
        // The trailing space is part of the expected caption.
        QCOMPARE(button(QStringLiteral("Command28(15)"))->text(), QStringLiteral("PS技巧 "));
        // None of the tutorial buttons loads a preview window; every URL went to the recorder
        // instead.
        QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3) && !loadedPreviewWindow(PreviewWindowKind::Form7));

        recorder->opened.clear();
        auto *group = window->findChild<LinkLabel *>(QStringLiteral("Label26(5)"));
        auto *shop = window->findChild<LinkLabel *>(QStringLiteral("Label26(9)"));
        QCOMPARE(group->text(), QStringLiteral("123456"));
        QCOMPARE(shop->text(), QStringLiteral("shop.example/lanqi"));
        QTest::mouseClick(group, Qt::LeftButton);
        QTest::mouseClick(shop, Qt::LeftButton);
        QCOMPARE(recorder->opened, (QList<QUrl>{QUrl(QStringLiteral("https://group.example/join")),
                                                QUrl(QStringLiteral("https://shop.example/lanqi/"))}));
    }

    void infoPanel_opensTheFeedbackWindowsAndTheTrayClosesThem()
    {
        open();
        // Label26(10) on the info panel opens the mail window Form5. The button Command30 opens
        // the web form Form6.
        QTest::mouseClick(window->findChild<LinkLabel *>(QStringLiteral("Label26(10)")), Qt::LeftButton);
        QVERIFY(MailWindow::loaded() && MailWindow::loaded()->isVisible());
        QCOMPARE(MailWindow::loaded()->objectName(), QStringLiteral("Form5"));
        button(QStringLiteral("Command30"))->click();
        QVERIFY(WebFormWindow::loaded() && WebFormWindow::loaded()->isVisible());
        QCOMPARE(WebFormWindow::loaded()->objectName(), QStringLiteral("Form6"));
        // A second click shows the same window again.
        button(QStringLiteral("Command30"))->click();
        const QWidgetList all = QApplication::topLevelWidgets();
        // Counting top-level widgets named Form6 after the second click proves it reused the
        // window rather than making another.
        QCOMPARE(
            std::count_if(all.begin(), all.end(), [](QWidget *w) { return w->objectName() == QLatin1String("Form6"); }),
            1);
        window->hideToTray();
        // QTRY lets both feedback windows finish closing through the event loop after the hide.
        QTRY_VERIFY(!MailWindow::loaded() && !WebFormWindow::loaded());
    }

    void newsPanel_coverStaysUntilTheNewsPageHasLoaded()
    {
        // The framed news page answers late; the panel's own page is loaded
        // only when it is in.
        LoopbackHttp server;
        // The 1500 ms delay keeps the framed page pending long enough to see the cover still up
        // while its request is in.
        LoopbackHttp::Route late;
        late.body = "<html><body>news</body></html>";
        late.delayMs = 1500;
        server.route(QStringLiteral("/news.htm"), late);
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/news.htm")));
        open();
        auto *home = window->findChild<HomePage *>();
        QVERIFY(home->welcomeCover()->isVisible());
        QCOMPARE(home->welcomeCover()->findChild<QLabel *>()->text(), QStringLiteral("欢迎使用岚栖淘宝装修助手"));
        // The news browser is made after the window shows, so the test waits for it before
        // attaching the spy.
        QTRY_VERIFY(home->newsBrowser());
        QSignalSpy loaded(home->newsBrowser(), &QWebEngineView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 60000);
        QVERIFY(home->welcomeCover()->isVisible()); // the frame is asked for, the page not yet in
        QTRY_VERIFY_WITH_TIMEOUT(!home->welcomeCover()->isVisible(), 60000);
        // Exactly one loadFinished by the time the cover has gone, so the cover fell with the
        // first finished load.
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!home->newsPanel()->offlineNote()->isVisible());
    }

    void newsPanel_offlineTheCoverSaysSoUntilTheNewsArrives()
    {
        // The sandbox points the news page at a closed port: the panel's own
        // page loads, its frame does not.
        open();
        auto *home = window->findChild<HomePage *>();
        NewsPanel *panel = home->newsPanel();
        // The offline note may take up to 60 s to appear, the time the failing frame needs to give
        // up.
        QTRY_VERIFY_WITH_TIMEOUT(panel->offlineNote()->isVisible(), 60000);
        QCOMPARE(panel->offlineNote()->text(), QStringLiteral("暂时无法连接到网络"));
        QVERIFY(panel->cover()->isVisible());          // no grey box in its place
        QVERIFY(home->newsBrowser()->url().isEmpty()); // nor a page loaded behind it for nothing

        // The network comes back: the next try brings the news in.
        LoopbackHttp server;
        server.page(QStringLiteral("/news.htm"), "<html><body>news</body></html>");
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/news.htm")));
        // The panel page the start-up wrote is long cleaned up by then.
        QFile::remove(sandbox->workFile(QStringLiteral("caidanGG.htm")));
        // A 50 ms retry interval makes the next try start quickly.
        panel->setRetryInterval(50);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->cover()->isVisible(), 60000);
        QVERIFY(!panel->offlineNote()->isVisible());
        // The page was written again and the browser's frame asked for the news too.
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() >= 2, 60000);
    }

    void browsers_startOnlyOnceTheWindowHasBeenPainted()
    {
        // Made but not yet shown, so no paint has happened and the counts below are taken before
        // any paint.
        window = std::make_unique<MainWindow>();
        // -1 means no paint seen yet. The first paint stores the number of web views at that
        // moment, and later paints leave it alone.
        int browsersAtFirstPaint = -1;
        PaintWatch watch([&] {
            if (browsersAtFirstPaint < 0)
                browsersAtFirstPaint = int(window->findChildren<QWebEngineView *>().size());
        });
        window->installEventFilter(&watch);
        // No web view exists before show, while the welcome cover already does.
        QVERIFY(window->findChildren<QWebEngineView *>().isEmpty());
        QVERIFY(window->findChild<HomePage *>()->welcomeCover());
        window->show();
        QTRY_VERIFY(window->findChild<HomePage *>()->newsBrowser());
        // Zero at the first paint shows that the browsers were made only after the window had been
        // painted.
        QCOMPARE(browsersAtFirstPaint, 0);
        QVERIFY(window->findChild<HomePage *>()->welcomeCover()->isVisible());
        // The watcher's callback reads the test's locals, so it is removed before they end; the
        // window lives on until cleanup.
        window->removeEventFilter(&watch);
    }

    void toolWindow_thatCannotOpenItsPageSaysWhyInChinese()
    {
        // A port nobody listens on (not the sandbox's asset host, which the
        // shop runtime answers).
        QTcpServer probe;
        // Listening with no port given takes a free one. Closing it right away leaves a port that
        // refuses connections.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString refused = QStringLiteral("http://127.0.0.1:%1/ps/").arg(probe.serverPort());
        probe.close();
        Settings::setText(keys::ToolPsOnline, refused);
        open();
        button(QStringLiteral("Command28(2)"))->click();
        PreviewWindow *w = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(w);
        // The error page replaces the tool page; its title and text are checked in Chinese, with
        // up to 60 s for the refusal to come back.
        QTRY_COMPARE_WITH_TIMEOUT(w->browser()->title(), QStringLiteral("网页无法打开"), 60000);
        const QString text = test::evaluate(w->browser(), QStringLiteral("document.body.innerText")).toString();
        QVERIFY2(text.contains(QStringLiteral("服务器拒绝了连接")), qPrintable(text));
        QVERIFY2(text.contains(refused), qPrintable(text));
        QCOMPARE(w->windowTitle(), QStringLiteral("PS在线")); // the tool's window all the same
    }

    void updateCheck_offersTheNewerArchiveAndDownloadsIt()
    {
        LoopbackHttp server;
        const QString archive = QStringLiteral("/down/岚栖淘宝装修助手1.0.7.rar");
        LoopbackHttp::Route slow;
        // The page links to the archive. The 300 ms delay keeps the check running while the link
        // label is clicked below.
        slow.body = newsPage(server.url(archive));
        slow.contentType = "text/html; charset=gbk";
        slow.delayMs = 300;
        server.route(QStringLiteral("/webshow/news.asp"), slow);
        // Registers the archive under the encoded path of its URL, with scheme and host removed.
        server.page(
            QString::fromLatin1(QUrl(server.url(archive)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)),
            QByteArray("Rar!archive"), "application/octet-stream");
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/webshow/news.asp?id=3")));
        open();
        QPushButton *check = button(QStringLiteral("Command29"));
        // The scripted answers are used in order: yes to the question, then new.rar in the sandbox
        // as the save path.
        dialogs->answers.push_back(true);
        dialogs->files.push_back(sandbox->path(QStringLiteral("new.rar")));
        check->click();
        // While the check runs, the button shows 正在检查 and is disabled.
        QCOMPARE(check->text(), QStringLiteral("正在检查"));
        QVERIFY(!check->isEnabled());
        // The link label starts no second check beside it.
        QTest::mouseClick(window->findChild<LinkLabel *>(QStringLiteral("Label26(11)")), Qt::LeftButton);
        // The check is over once the archive is saved and the button is enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox->path(QStringLiteral("new.rar"))) && check->isEnabled(), 20000);
        QCOMPARE(check->text(), QStringLiteral("检查更新"));
        QCOMPARE(dialogs->shown.at(0).kind, QStringLiteral("question"));
        QCOMPARE(dialogs->shown.at(0).title, QStringLiteral("恭喜！"));
        QCOMPARE(dialogs->shown.at(0).text,
                 QStringLiteral("  发现新版本，是否下载？\r\n\r\n  现用版本为： 1.0.6\r\n\r\n  最新版本为： 1.0.7"));
        QCOMPARE(dialogs->shown.at(1).kind, QStringLiteral("save"));
        QCOMPARE(dialogs->shown.at(1).text, QStringLiteral("岚栖淘宝装修助手1.0.7.rar"));
        QFile saved(sandbox->path(QStringLiteral("new.rar")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("Rar!archive"));
        // One check read the page (the news panel frames it too, as a browser).
        QCOMPARE(std::count_if(server.requests.begin(), server.requests.end(),
                               [](const LoopbackHttp::Request &r) {
                                   // Only requests for the news URL with content-type text/XML are
                                   // counted. The panel's frame fetches the same URL as a browser,
                                   // so a count of 1 shows the label click started no second
                                   // check.
                                   return r.target == QLatin1String("/webshow/news.asp?id=3")
                                          && r.headers.value("content-type") == "text/XML";
                               }),
                 1);
        // The box holds the page's text. Finding 最新动态 shows that the GB18030 body, declared as
        // gbk, was decoded intact.
        QVERIFY(window->findChild<QPlainTextEdit *>(QStringLiteral("菜单广告(3)"))
                    ->toPlainText()
                    .contains(QStringLiteral("最新动态")));
        QTRY_VERIFY(!UpdateWindow::loaded());
    }

    void updateCheck_reportsEachOutcomeOnce_data()
    {
        QTest::addColumn<QString>("version"); // of the archive on the page; empty: none; "down": no server
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // An archive of the running version itself counts as up to date.
        QTest::newRow("up to date") << LANQI_VERSION << "已经是最新版本了哦！"
                                    << "恭喜";
        QTest::newRow("no archive") << ""
                                    << "暂无可更新版本！"
                                    << "提示！";
        QTest::newRow("server down, warning only with the reason")
            << "down"
            << "连接服务器失败，请检查网络或稍候再试！\n服务器拒绝连接"
            << "提示!";
    }
    // Each outcome shows exactly one dialog with the row's text and title, and the button gets
    // back its caption and its enabled state.
    void updateCheck_reportsEachOutcomeOnce()
    {
        QFETCH(QString, version);
        QFETCH(QString, message);
        QFETCH(QString, title);
        LoopbackHttp server;
        // An empty version links to other.htm, which names no archive.
        const QString link = version.isEmpty()
                                 ? QStringLiteral("other.htm")
                                 : server.url(QStringLiteral("/down/岚栖淘宝装修助手%1.rar").arg(version));
        server.page(QStringLiteral("/news.asp"), newsPage(link), "text/html; charset=gbk");
        Settings::setText(keys::NewsPage, version == QLatin1String("down")
                                              ? QStringLiteral("http://127.0.0.1:9/news.asp")
                                              : server.url(QStringLiteral("/news.asp")));
        open();
        QPushButton *check = button(QStringLiteral("Command29"));
        // A check started from the link label also switches the button's caption at once.
        QTest::mouseClick(window->findChild<LinkLabel *>(QStringLiteral("Label26(11)")), Qt::LeftButton);
        QCOMPARE(check->text(), QStringLiteral("正在检查"));
        // Unloading the update window marks the end of the check.
        QTRY_VERIFY_WITH_TIMEOUT(!UpdateWindow::loaded(), 20000);
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().text, message);
        QCOMPARE(dialogs->shown.first().title, title);
        QCOMPARE(check->text(), QStringLiteral("检查更新"));
        QVERIFY(check->isEnabled());
    }

    void updateCheck_hidingToTheTrayDropsTheCheck()
    {
        LoopbackHttp server;
        LoopbackHttp::Route silent;
        // The route is marked silent. The check is still loaded after the click, so hiding to the
        // tray is what ends it here.
        silent.silent = true;
        server.route(QStringLiteral("/news.asp"), silent);
        Settings::setText(keys::NewsPage, server.url(QStringLiteral("/news.asp")));
        open();
        QPushButton *check = button(QStringLiteral("Command29"));
        check->click();
        QVERIFY(UpdateWindow::loaded());
        window->hideToTray();
        QTRY_VERIFY(!UpdateWindow::loaded());
        QCOMPARE(check->text(), QStringLiteral("检查更新"));
        QVERIFY(check->isEnabled());
        // Waits a little longer so that any dialog arriving late from the dropped check would be
        // caught.
        QTest::qWait(200);
        QVERIFY(dialogs->shown.isEmpty());
    }

private:
    void open()
    {
        // Assigning a new window destroys any window the test had before.
        window = std::make_unique<MainWindow>();
        window->show();
    }
    // Stops the whole run with qFatal when no button has that name, instead of crashing later on a
    // null pointer.
    QPushButton *button(const QString &name)
    {
        auto *b = window->findChild<QPushButton *>(name);
        if (!b)
            qFatal("no button %s", qPrintable(name));
        return b;
    }

    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<test::ScriptedDialogs> dialogs;
    // Owned by the test and reset first in cleanup, before the recorder, dialogs and sandbox.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<test::UrlRecorder> recorder;
};

LANQI_TEST_CLASS(HomeTest, lanqi::test::TestApp::WidgetsKeptOpen)

#include "home_test.moc"
