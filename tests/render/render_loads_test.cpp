// Pages that do not load as they should, and pages too large for a picture:
// each ends in its own message, never in a picture of something else or in
// a long wait for nothing.
#include "render/page_capture.h"
#include "render/render_settings.h"
#include "render/render_window.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

using namespace lanqi;
using lanqi::test::LoopbackHttp;
using lanqi::test::Sandbox;

namespace {

// Page preamble: no border, hidden overflow and zero margin make the captured picture exactly the
// size of the blocks after it, for example 752 × 100 for one 752 × 100 block.
const QString kBare = QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style><body style='margin:0'>");

// A solid div of the given size; stacked blocks add their heights, which keeps the expected sizes
// predictable.
QString block(int w, int h, const char *colour)
{
    return QStringLiteral("<div style='width:%1px;height:%2px;background:%3'></div>")
        .arg(w)
        .arg(h)
        .arg(QLatin1String(colour));
}

// A loopback address nobody listens on.
QString refusedUrl() { return lanqi::test::closedAddress(QStringLiteral("/gone.htm")); }

} // namespace

// One LoopbackHttp and one RenderWindow serve every test, so each failure is also checked to leave
// the window able to take the next page.
class RenderLoadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void failedMainNavigationIsAFailure_data();
    void failedMainNavigationIsAFailure();
    void silentPictureIsNamedAfterTheDeadline();
    void tooLargePagesAreRefusedBeforeTheCapture_data();
    void tooLargePagesAreRefusedBeforeTheCapture();

private:
    QString writePage(const QString &name, const QString &html);

    std::unique_ptr<Sandbox> m_sandbox;
    LoopbackHttp m_http;
    std::unique_ptr<RenderWindow> m_window;
};

// Writes the HTML as UTF-8 into the sandbox, truncating any earlier file of that name; it returns
// an empty string if the file cannot be opened.
QString RenderLoadsTest::writePage(const QString &name, const QString &html)
{
    const QString path = m_sandbox->path(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(html.toUtf8());
    return path;
}

// The 404 and 500 routes carry bodies, so the browser has an error page it could show; the tests
// expect no picture of it.
void RenderLoadsTest::initTestCase()
{
    m_sandbox = std::make_unique<Sandbox>();
    QVERIFY(m_http.listening());
    LoopbackHttp::Route missing;
    missing.status = 404;
    missing.body = "<h1>Not Found</h1>";
    m_http.route(QStringLiteral("/missing.htm"), missing);
    LoopbackHttp::Route broken;
    broken.status = 500;
    broken.body = "<h1>Server Error</h1>";
    m_http.route(QStringLiteral("/broken.htm"), broken);
    LoopbackHttp::Route silent;
    silent.silent = true; // a picture that never comes
    m_http.route(QStringLiteral("/never.png"), silent);
    m_window = std::make_unique<RenderWindow>();
}

void RenderLoadsTest::init()
{
    // Both settings are reset before each test, because some tests lower them. The budget is in
    // MB, as the memory row's message shows.
    Settings::setText(keys::RenderLoadTimeout, QStringLiteral("20"));
    Settings::setText(keys::RenderMemoryBudget, QStringLiteral("256"));
}

void RenderLoadsTest::failedMainNavigationIsAFailure_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("address"); // named in the message
    QTest::addColumn<bool>("whileTaken"); // the page was complete first

    const QString refused = refusedUrl();
    const QString missing = m_http.url(QStringLiteral("/missing.htm"));
    const QString broken = m_http.url(QStringLiteral("/broken.htm"));
    // A red block, then a script that leaves at once, while the page is still loading.
    auto goAtOnce = [](const QString &url) {
        return kBare + block(752, 200, "#ff0000") + QStringLiteral("<script>location.href = '%1';</script>").arg(url);
    };
    // Leaves when it is already complete and being taken: the capture's
    // first step resizes the browser to measure the page.
    auto goLater = [](const QString &url) {
        // Navigates only on a resize after onload, so the page is complete and the capture has
        // begun before it leaves.
        return kBare + block(752, 30000, "#ff0000")
               + QStringLiteral("<script>onload = function () {"
                                " onresize = function () { location.href = '%1'; }; };</script>")
                     .arg(url);
    };
    QTest::newRow("refused, while loading") << goAtOnce(refused) << refused << false;
    QTest::newRow("refused, while being taken") << goLater(refused) << refused << true;
    QTest::newRow("HTTP 404") << goAtOnce(missing) << missing << false;
    QTest::newRow("HTTP 500, while being taken") << goLater(broken) << broken << true;
    QTest::newRow("no such file") << QString() << QStringLiteral("nowhere.htm") << false;
}

void RenderLoadsTest::failedMainNavigationIsAFailure()
{
    QFETCH(QString, html);
    QFETCH(QString, address);
    QFETCH(bool, whileTaken);
    // An empty html column means a file that is never written.
    const QString page = html.isEmpty() ? m_sandbox->path(QStringLiteral("nowhere.htm"))
                                        : writePage(QStringLiteral("leaves.htm"), html);
    QSignalSpy completed(m_window.get(), &RenderWindow::pageCompleted);
    const QImage image = m_window->renderFile(page, 60000);
    QVERIFY(image.isNull());
    QVERIFY2(m_window->errorMessage().contains(QStringLiteral("页面没有打开")), qPrintable(m_window->errorMessage()));
    QVERIFY2(m_window->errorMessage().contains(address), qPrintable(m_window->errorMessage()));
    // pageCompleted fires once only in the rows that leave after completing, and never for a
    // navigation that failed while loading.
    QCOMPARE(completed.count(), whileTaken ? 1 : 0);

    // The window is ready for the next page.
    QVERIFY(
        m_window->renderFile(writePage(QStringLiteral("next.htm"), kBare + block(752, 100, "#0000ff")), 60000).size()
        == QSize(752, 100));
    QVERIFY(m_window->errorMessage().isEmpty());
}

void RenderLoadsTest::silentPictureIsNamedAfterTheDeadline()
{
    Settings::setText(keys::RenderLoadTimeout, QStringLiteral("2"));
    const QString never = m_http.url(QStringLiteral("/never.png"));
    // The 50-pixel-high image sits below the 400-pixel block, so its reserved space makes the page
    // 450 high even though it never loads.
    const QString html = kBare + block(752, 400, "#0000ff")
                         + QStringLiteral("<img src='%1' width=100 height=50 style='display:block'>").arg(never);

    QElapsedTimer clock;
    clock.start();
    const QImage image = m_window->renderFile(writePage(QStringLiteral("silent.htm"), html), 60000);
    // Well under the 60000 passed to renderFile: the wait ends at the 2-second load deadline.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(image.size(), QSize(752, 450));
    // Pixel (10, 10) lies in the blue block, so the page itself was captured.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::blue));
    QVERIFY(m_window->loadTimedOut());
    QCOMPARE(m_window->unloadedAddresses(), QStringList{never});
    const QString message = unloadedAddressesMessage(m_window->unloadedAddresses());
    // The message names both the address that never loaded and the deadline from the setting.
    QVERIFY2(message.contains(never) && message.contains(QStringLiteral("2 秒")), qPrintable(message));

    // A page that loads in time says nothing of the kind.
    QCOMPARE(m_window->renderFile(writePage(QStringLiteral("quick.htm"), kBare + block(752, 100, "#0000ff"))).size(),
             QSize(752, 100));
    // Both the timeout flag and the address list are reset by the next render.
    QVERIFY(!m_window->loadTimedOut());
    QVERIFY(m_window->unloadedAddresses().isEmpty());
}

void RenderLoadsTest::tooLargePagesAreRefusedBeforeTheCapture_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("budgetMb");
    QTest::addColumn<QString>("message");
    // 70000 exceeds the 65535-pixel JPEG limit, while the budget of 4096 keeps the memory check
    // out of the way.
    QTest::newRow("taller than a JPEG") << kBare + block(752, 70000, "#ff0000") << QStringLiteral("4096")
                                        << QStringLiteral(
                                               "752×70000 像素，超过了 JPEG 图片的最大宽度和高度 65535 像素");
    QTest::newRow("wider than a JPEG") << kBare + block(66000, 50, "#ff0000") << QStringLiteral("4096")
                                       << QStringLiteral("66000×50 像素，超过了 JPEG");
    // 752 x 3000 x 4 bytes is 8.6 MB.
    QTest::newRow("over the memory budget") << kBare + block(752, 3000, "#ff0000") << QStringLiteral("8")
                                            << QStringLiteral("752×3000 像素，生成图片要用 9 MB 内存，超过了上限 8 MB");
}

void RenderLoadsTest::tooLargePagesAreRefusedBeforeTheCapture()
{
    QFETCH(QString, html);
    QFETCH(QString, budgetMb);
    QFETCH(QString, message);
    Settings::setText(keys::RenderMemoryBudget, budgetMb);
    // What the previous render left stays.
    const QImage before
        = m_window->renderFile(writePage(QStringLiteral("small.htm"), kBare + block(752, 80, "#00ff00")));
    QCOMPARE(before.size(), QSize(752, 80));

    QSignalSpy failed(m_window.get(), &RenderWindow::captureFailed);
    QElapsedTimer clock;
    clock.start();
    const QImage image = m_window->renderFile(writePage(QStringLiteral("large.htm"), html));
    QVERIFY(image.isNull());
    // The refusal comes from the measured size, before any drawing, so it arrives quickly.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().contains(message), qPrintable(failed.first().first().toString()));
    // errorMessage holds the same text that captureFailed carried.
    QCOMPARE(m_window->errorMessage(), failed.first().first().toString());
    QCOMPARE(m_window->lastCapture(), before);
    // The browser is returned to its home geometry after the measurement resize.
    QCOMPARE(m_window->browser()->geometry(), RenderWindow::homeGeometry());
}

LANQI_WIDGET_TEST_MAIN(RenderLoadsTest)

#include "render_loads_test.moc"
