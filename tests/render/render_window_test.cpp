/*
 * Exercises one RenderWindow, built once in initTestCase and shared by every test, against pages
 * written into a temporary folder. Each test writes HTML, renders or navigates to it, and checks
 * the captured image's size and the colours sampled at chosen points. Because the window is
 * shared, init checks before each test that the browser is back at its home geometry, so a test
 * that leaves it resized is caught at the next one's start. The pages are built from flat colour
 * blocks, so a wrong sample points to a wrong tile, offset or size.
 */
#include "render/page_capture.h"
#include "render/render_window.h"
#include "support/testmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

using namespace lanqi;

using Samples = QList<QPair<QPoint, QColor>>;

namespace {

// The page style the description modules put in front of their render pages.
const QString kBare = QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style>");

// One flat-coloured div of the given pixel size; the colour goes in as CSS colour text, such as
// "#0000ff".
QString block(int w, int h, const char *colour)
{
    return QStringLiteral("<div style='width:%1px;height:%2px;background:%3'></div>")
        .arg(w)
        .arg(h)
        .arg(QLatin1String(colour));
}

// Top part red, a 100-pixel blue band at the bottom, nothing else.
QString redOverBlue(int w, int h)
{
    // Example: redOverBlue(752, 6000) gives red rows 0 to 5899 and blue rows 5900 to 5999, so the
    // samples at y 5895 and 5905 sit on either side of the seam.
    return kBare + QStringLiteral("<body style='margin:0'>") + block(w, h - 100, "#ff0000") + block(w, 100, "#0000ff")
           + QStringLiteral("</body>");
}

// Compares red, green and blue only, ignoring alpha, and lets each channel differ by up to 2.
bool sameColour(const QColor &a, const QColor &b)
{
    // Exact flat fills; the slack only absorbs colour management rounding.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

// QtTest runs the slots in declaration order, and each _data slot feeds the test of the same name.
// All of them share m_window, so a navigation or capture left running affects the tests that
// follow.
class RenderWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void windowIsHiddenAndNamed();
    void captureFitsThePage_data();
    void captureFitsThePage();
    void tallPageComesOutWhole();
    void pageWiderThanScrollRangeComesOutWhole();
    void onlyTheLastNavigationCompletes_data();
    void onlyTheLastNavigationCompletes();
    void navigatingCancelsARunningCapture();
    void pageCannotOpenDialogsOrWindows();
    void missingFileFails();
    void firstPageGivenAtTheStartIsRendered();

private:
    QString writePage(const QString &name, const QString &html);
    void verifySamples(const QImage &image, const Samples &samples);

    QTemporaryDir m_dir;
    // Created in initTestCase once m_dir has been checked, then reused by every test rather than
    // rebuilt.
    std::unique_ptr<RenderWindow> m_window;
};

// Returns an empty path when the file cannot be opened, so the render that follows gets an empty
// name instead of the test stopping here.
QString RenderWindowTest::writePage(const QString &name, const QString &html)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(html.toUtf8());
    return path;
}

// A failing QVERIFY2 returns only from this helper, so the samples after the first wrong pixel go
// unchecked while the caller carries on. Every sample must lie inside the image, because
// pixelColor gives an invalid colour outside it.
void RenderWindowTest::verifySamples(const QImage &image, const Samples &samples)
{
    for (const auto &[at, want] : samples) {
        const QColor got = image.pixelColor(at);
        QVERIFY2(
            sameColour(got, want),
            qPrintable(
                QStringLiteral("at (%1,%2): got %3, want %4").arg(at.x()).arg(at.y()).arg(got.name(), want.name())));
    }
}

void RenderWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_window = std::make_unique<RenderWindow>();
}

// Every test must leave the browser at its home geometry; checking it here catches a capture that
// resized the view and did not put it back.
void RenderWindowTest::init() { QCOMPARE(m_window->browser()->geometry(), RenderWindow::homeGeometry()); }

void RenderWindowTest::windowIsHiddenAndNamed()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("frmMain"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("网页快照提取保存工具"));
    QCOMPARE(m_window->browser()->objectName(), QStringLiteral("WebBrowser1"));
    QCOMPARE(m_window->browser()->width(), 752);
    // WA_DontShowOnScreen keeps the window off the display even though Qt treats it as shown.
    QVERIFY(m_window->testAttribute(Qt::WA_DontShowOnScreen));
    // Visible to Qt, so it must not keep the application alive on its own.
    QVERIFY(!m_window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(m_window->browser()->page()->profile()->isOffTheRecord());
}

void RenderWindowTest::captureFitsThePage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Samples>("samples");

    // In the quirks row below, the 8-pixel body margin on both sides makes the height 2000 + 2 × 8
    // = 2016. Its last blue pixel is at (8 + 499, 8 + 1999) = (507, 2007), and the right edge at x
    // 751 is still white because the body spans the home width.
    const QColor red(Qt::red), blue(Qt::blue), green(0, 200, 0), white(Qt::white);

    QTest::newRow("6000 high, frame hidden")
        << redOverBlue(752, 6000) << QSize(752, 6000)
        << Samples{{{3, 3}, red}, {{748, 5895}, red}, {{3, 5905}, blue}, {{748, 5999}, blue}};
    // The home view is 97 pixels high; the page, not the view, sets the height.
    QTest::newRow("shorter than the home view")
        << kBare + QStringLiteral("<body style='margin:0'>") + block(752, 60, "#0000ff") << QSize(752, 60)
        << Samples{{{0, 0}, blue}, {{751, 59}, blue}};
    // A 1000-wide page widens the image past the home 752; x 999 is the last column, red on row 0
    // and blue on row 299.
    QTest::newRow("wider than the home width")
        << redOverBlue(1000, 300) << QSize(1000, 300) << Samples{{{999, 0}, red}, {{999, 299}, blue}};
    // Default margins and no hidden frame: the page is laid out at the full
    // home width and measured with its margins.
    QTest::newRow("plain quirks page")
        << QStringLiteral("<body>") + block(500, 2000, "#0000ff") + QStringLiteral("</body>") << QSize(752, 2016)
        << Samples{{{3, 3}, white}, {{10, 10}, blue}, {{507, 2007}, blue}, {{751, 2015}, white}};
    // A doctype with zero margin gives exactly the block size, 752 by 1500.
    QTest::newRow("standards page") << QStringLiteral("<!DOCTYPE html><html><body style='margin:0'>")
                                           + block(752, 1500, "#ff0000") + QStringLiteral("</body></html>")
                                    << QSize(752, 1500) << Samples{{{0, 0}, red}, {{751, 1499}, red}};
    // green.png is written next to the page before each render, so the relative src resolves.
    // (300, 50) lies right of the 200-wide picture, and y 105 is inside the blue block beneath it.
    QTest::newRow("local picture")
        << kBare
               + QStringLiteral("<body style='margin:0'><img src='green.png' width=200 height=100 "
                                "style='display:block'>")
               + block(752, 400, "#0000ff")
        << QSize(752, 500) << Samples{{{5, 5}, green}, {{195, 95}, green}, {{300, 50}, white}, {{5, 105}, blue}};
}

void RenderWindowTest::captureFitsThePage()
{
    QFETCH(QString, html);
    QFETCH(QSize, size);
    QFETCH(Samples, samples);

    // Rewritten for every data row, though only the local picture row reads it.
    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    QVERIFY(green.save(m_dir.filePath(QStringLiteral("green.png"))));

    // The work folder has a space in its name, and the save names are Chinese.
    const QImage image = m_window->renderFile(writePage(QStringLiteral("预览 页.htm"), html));
    QCOMPARE(image.size(), size);
    verifySamples(image, samples);
    // renderFile must hand the view back at home geometry as soon as it returns, not merely by the
    // next test.
    QCOMPARE(m_window->browser()->geometry(), RenderWindow::homeGeometry());
    QCOMPARE(m_window->lastCapture(), image);
}

// bandColour example: band 3 gives (24, 231, 255) and band 29 gives (232, 23, 255). Every value
// stays within 0 to 255 for bands 0 to 29, and neighbouring bands always differ.
void RenderWindowTest::tallPageComesOutWhole()
{
    // Thirty 1000-pixel bands, each its own colour, so that a tile grabbed
    // stale, misplaced or black shows up as a wrong band.
    auto bandColour = [](int band) { return QColor(band * 8, 255 - band * 8, band % 2 ? 255 : 0); };
    QString html = kBare + QStringLiteral("<body style='margin:0'>");
    for (int band = 0; band < 30; ++band)
        html += block(752, 1000, qPrintable(bandColour(band).name()));

    QElapsedTimer clock;
    clock.start();
    const QImage image = m_window->renderFile(writePage(QStringLiteral("tall.htm"), html));
    qInfo("30000-pixel page rendered in %lld ms", clock.elapsed());

    QCOMPARE(image.size(), QSize(752, 30000));
    Samples samples;
    for (int band = 0; band < 30; ++band)
        for (int y : {band * 1000, band * 1000 + 500, band * 1000 + 999})
            for (int x : {0, 376, 751})
                samples.append({{x, y}, bandColour(band)});
    // Ten pixels above the bottom of the last band, where a short or missing final tile would
    // show.
    samples.append({{400, 29990}, bandColour(29)});
    // Tile edges, where a marker or a tile one row off would show.
    for (int y = 0; y < 30000; y += PageCapture::kTileHeight)
        for (int edge : {y - 1, y})
            if (edge >= 0)
                samples.append({{0, edge}, bandColour(edge / 1000)});
    // The row one tile height above the bottom; the expected colour places it in band 25.
    samples.append({{0, 30000 - PageCapture::kTileHeight}, bandColour(25)});
    verifySamples(image, samples);
}

void RenderWindowTest::pageWiderThanScrollRangeComesOutWhole()
{
    // Scroll offsets beyond a signed 16-bit range, cheaply: wide, not tall.
    QString html = kBare + QStringLiteral("<body style='margin:0'><div style='width:40000px;display:flex'>");
    for (const char *colour : {"#ff0000", "#00ff00", "#0000ff", "#ffff00"})
        html += block(10000, 120, colour);
    html += QStringLiteral("</div>");

    const QImage image = m_window->renderFile(writePage(QStringLiteral("wide.htm"), html));
    QCOMPARE(image.size(), QSize(40000, 120));
    // x 32767 is the highest value a signed 16-bit offset can hold, and 36000 lies past it, so a
    // clipped horizontal offset would bring the wrong block into view there.
    verifySamples(image, {{{0, 0}, Qt::red},
                          {{9999, 119}, Qt::red},
                          {{10000, 60}, Qt::green},
                          {{20000, 0}, Qt::blue},
                          {{32767, 60}, Qt::yellow},
                          {{36000, 60}, Qt::yellow},
                          {{39999, 119}, Qt::yellow}});
}

void RenderWindowTest::onlyTheLastNavigationCompletes_data()
{
    QTest::addColumn<bool>("samePath");
    QTest::addColumn<bool>("midLoad");
    QTest::newRow("same file rewritten, at once") << true << false;
    QTest::newRow("another file, at once") << false << false;
    QTest::newRow("same file rewritten, mid-load") << true << true;
    QTest::newRow("another file, mid-load") << false << true;
}

void RenderWindowTest::onlyTheLastNavigationCompletes()
{
    QFETCH(bool, samePath);
    QFETCH(bool, midLoad);
    QSignalSpy completed(m_window.get(), &RenderWindow::pageCompleted);
    QSignalSpy started(m_window->browser()->page(), &QWebEnginePage::loadStarted);

    // The first page holds its parser up for a while, so that it is surely
    // still loading when it is replaced.
    m_window->navigate(
        writePage(QStringLiteral("first.htm"), redOverBlue(752, 3000)
                                                   + QStringLiteral("<script>var t = Date.now();"
                                                                    "while (Date.now() - t < 400);</script>")));
    // Waits until the first load has begun, so the second navigation replaces a running load
    // rather than one that has not started.
    if (midLoad)
        QVERIFY(started.wait(10000));
    // With samePath the second page overwrites first.htm, so the same path is navigated twice and
    // only the content tells the two loads apart.
    const QString second = samePath ? QStringLiteral("first.htm") : QStringLiteral("second.htm");
    m_window->navigate(writePage(second, kBare + block(600, 700, "#00ff00")));

    QVERIFY(completed.wait(30000));
    QTest::qWait(1500); // room for a stray second completion to show up
    QCOMPARE(completed.count(), 1);

    // The green pixel at (10, 10) shows that the single completion belonged to the second page;
    // the first page is red there.
    const QImage image = m_window->capture();
    verifySamples(image, {{{10, 10}, Qt::green}});
}

void RenderWindowTest::navigatingCancelsARunningCapture()
{
    QSignalSpy captured(m_window.get(), &RenderWindow::captured);
    m_window->navigate(writePage(QStringLiteral("a.htm"), redOverBlue(752, 9000)));
    QVERIFY(m_window->waitForPageCompleted());
    // Starts a capture of the 9000-high page and returns at once, while isCapturing still reports
    // true.
    m_window->captureAsync();
    QVERIFY(m_window->isCapturing());

    m_window->navigate(writePage(QStringLiteral("b.htm"), redOverBlue(752, 200)));
    // The navigation ends the running capture before navigate returns: captured has already fired
    // once, with a null image, and the view is back at home geometry.
    QCOMPARE(captured.count(), 1);
    QVERIFY(captured.first().first().value<QImage>().isNull());
    QVERIFY(!m_window->isCapturing());
    QCOMPARE(m_window->browser()->geometry(), RenderWindow::homeGeometry());

    QVERIFY(m_window->waitForPageCompleted());
    QCOMPARE(m_window->capture().size(), QSize(752, 200));
    // The synchronous capture emits captured too, which brings the count to two.
    QCOMPARE(captured.count(), 2);
}

void RenderWindowTest::pageCannotOpenDialogsOrWindows()
{
    const auto widgetsBefore = QApplication::topLevelWidgets().size();
    const QString html = kBare
                         + QStringLiteral("<body style='margin:0'>"
                                          "<div style='width:752px;height:300px;background:#0000ff'></div>"
                                          "<script>alert('x'); var c = confirm('y'); var p = prompt('z', 'd');"
                                          "var w = window.open('about:blank');"
                                          "document.title = [c, p].join('|');</script></body>");

    m_window->navigate(writePage(QStringLiteral("dialogs.htm"), html));
    QVERIFY(m_window->waitForPageCompleted(30000));
    // With no dialog shown, confirm yields false and prompt an empty string, so the script sets
    // the title to "false|". Comparing the widget count before and after covers window.open.
    QCOMPARE(m_window->browser()->title(), QStringLiteral("false|"));
    QCOMPARE(m_window->capture().size(), QSize(752, 300));
    QCOMPARE(QApplication::topLevelWidgets().size(), widgetsBefore);
}

void RenderWindowTest::missingFileFails()
{
    QSignalSpy failed(m_window.get(), &RenderWindow::pageFailed);
    // A path that does not exist must end in pageFailed; the wait covers only that signal.
    m_window->navigate(m_dir.filePath(QStringLiteral("nowhere.htm")));
    QVERIFY(failed.wait(30000));
}

void RenderWindowTest::firstPageGivenAtTheStartIsRendered()
{
    // The browser starts with the page instead of a blank one; the next page
    // still waits for the blank page that follows the picture.
    RenderWindow window(nullptr, nullptr, writePage(QStringLiteral("start.htm"), redOverBlue(752, 5000)));
    const QImage first = window.renderNavigated();
    QCOMPARE(first.size(), QSize(752, 5000));
    verifySamples(first, {{{0, 0}, Qt::red}, {{751, 4899}, Qt::red}, {{0, 4900}, Qt::blue}, {{751, 4999}, Qt::blue}});
    const QImage second = window.renderFile(writePage(QStringLiteral("next.htm"), redOverBlue(600, 300)));
    // A 600-wide page still yields a 752-wide image, because the body is laid out at the home
    // width; (700, 100) lies beyond the blocks and is white.
    QCOMPARE(second.size(), QSize(752, 300));
    verifySamples(second, {{{0, 0}, Qt::red}, {{599, 299}, Qt::blue}, {{700, 100}, Qt::white}});
}

LANQI_WIDGET_TEST_MAIN(RenderWindowTest)

#include "render_window_test.moc"
