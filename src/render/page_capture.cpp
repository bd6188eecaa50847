#include "render/page_capture.h"

#include "render/silent_page.h"

#include <QPainter>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>

namespace lanqi {

namespace {

// Our scripts run in their own world so that a page which redefines
// requestAnimationFrame or console.log cannot disturb them.
constexpr auto kWorld = QWebEngineScript::ApplicationWorld;

// A script that hears nothing back is sent again after this long (a busy
// page or a loaded machine may drop a frame); a tile that cannot be shown
// within the budget fails the capture rather than hang it.
constexpr int kScriptRetryMs = 2000;
constexpr int kTileBudgetMs = 30000;

// How often the marker's pixel is read while waiting for it to appear, and
// how long the wait may last. A marker that never appears (the page covers
// it with something on top of everything) costs that much time, not the
// picture. Reading one pixel takes a tenth of a millisecond; a frame waits
// for the next read, so the reads come often.
constexpr int kPollMs = 2;
constexpr int kMarkedWaitMs = 5000;

// A page that keeps its own scroll position away from ours (or comes out
// shorter at the tile size than it measured) is grabbed where it really is
// after this many tries: a tile in the wrong place beats no picture.
constexpr int kMisplacedTries = 3;

// Colours no page is likely to have in its corner; consecutive tiles never
// share one, so a frame left over from the previous tile cannot pass.
constexpr QRgb kMarkerColours[] = {0xff13f7a9, 0xffe8095a, 0xff5a2fe0, 0xffc4d11b};

// Scrolls, sets or removes the marker (an empty colour removes it; `top` is
// its row in the viewport) and replies on the next animation frame, once the
// page has had its resize and scroll events, with what it then shows: scroll
// position, viewport, and the sizes the page is measured by. A reply that
// still shows the old viewport is asked again.
//
// The body of a quirks-mode page stands for the whole viewport, and the
// size formula relies on that: its offset box was the browser frame,
// scroll bars included. Chromium reports the body's own box there instead,
// so the frame is read from the window; client and scroll sizes come from
// the scrolling element, which is the body in quirks mode.
const char kProbeScript[] = R"(
(function (x, y, colour, top, tag) {
    try { window.scrollTo({ left: x, top: y, behavior: 'instant' }); }
    catch (e) { window.scrollTo(x, y); }
    var m = document.getElementById('lanqi-capture-marker');
    if (colour) {
        if (!m) {
            m = document.createElement('lanqi-capture-marker');
            m.id = 'lanqi-capture-marker';
            var css = { position: 'fixed', left: '0', top: '0', width: '1px', height: '1px',
                        margin: '0', padding: '0', border: '0', display: 'block',
                        opacity: '1', visibility: 'visible', transform: 'none',
                        'z-index': '2147483647', 'pointer-events': 'none' };
            for (var k in css) m.style.setProperty(k, css[k], 'important');
            document.documentElement.appendChild(m);
        }
        m.style.setProperty('top', top + 'px', 'important');
        m.style.setProperty('background', colour, 'important');
    } else if (m) {
        m.remove();
    }
    requestAnimationFrame(function () {
        var s = document.scrollingElement || document.documentElement || {};
        console.log(tag + ' ' + [window.scrollX, window.scrollY, window.innerWidth,
                                 window.innerHeight, s.clientWidth, s.scrollWidth,
                                 s.clientHeight, s.scrollHeight].map(Math.round).join(' '));
    });
})(%1, %2, '%3', %4, '%5'))";

// Offsets that cover [0, extent) with windows of `window` pixels; the last
// one is pulled back to end exactly at the edge, which is also where the
// browser would clamp the scroll.
QList<int> tileOffsets(int extent, int window)
{
    QList<int> offsets;
    for (int at = 0;; at += window) {
        offsets << std::min(at, extent - window);
        if (at + window >= extent)
            return offsets;
    }
}

bool nearColour(QRgb a, QRgb b)
{
    // Colour management may move a channel by a step or two.
    return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

PageCapture::PageCapture(QWebEngineView *view, CapturePage *page, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_page(page)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kScriptRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &PageCapture::sendScript);
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &PageCapture::pollGrab);
    connect(m_page, &CapturePage::probeMessage, this, &PageCapture::onProbe);
}

void PageCapture::start()
{
    if (m_running)
        return;
    m_running = true;
    m_error = Error::None;
    m_pageSize = QSize();
    ++m_generation;
    // Measured one pixel high at the current (home) width: a page laid out
    // in a taller viewport than it needs reports the viewport as its height.
    m_tileSize = QSize(m_view->width(), 1);
    m_viewSize = m_tileSize;
    m_view->setGeometry(QRect(QPoint(0, 0), m_viewSize));
    m_tiles = {QPoint(0, 0)};
    m_tileIndex = 0;
    m_tileRow = 0;
    m_misplaced = 0;
    m_step = Step::Measuring;
    m_tileClock.start();
    sendScript();
}

void PageCapture::cancel()
{
    if (m_running)
        finish(QImage(), Error::Cancelled);
}

void PageCapture::fitToPage(const QSize &page)
{
    m_pageSize = page;
    if (page.isEmpty()) {
        finish(QImage(), Error::Failed);
        return;
    }
    if (page.width() > kMaxPictureEdge || page.height() > kMaxPictureEdge) {
        finish(QImage(), Error::TooLarge);
        return;
    }
    // The picture is the one copy of the page the capture holds: tiles are
    // drawn into it as they come and dropped.
    if (m_budget > 0 && qint64(page.width()) * page.height() * 4 > m_budget) {
        finish(QImage(), Error::OverBudget);
        return;
    }

    m_tileSize = page.boundedTo(QSize(kMaxTileEdge, kTileHeight));
    m_viewSize = m_tileSize + QSize(0, 1);
    m_tiles.clear();
    for (int y : tileOffsets(page.height(), m_tileSize.height()))
        for (int x : tileOffsets(page.width(), m_tileSize.width()))
            m_tiles << QPoint(x, y);

    m_view->setGeometry(QRect(QPoint(0, 0), m_viewSize));
    m_tileIndex = -1;
    // The browser lays out and paints the first tile while the picture's
    // memory is taken, which for a tall page is tens of megabytes.
    const quint64 generation = m_generation;
    nextTile();
    if (generation != m_generation)
        return;
    // Fails cleanly (null image) when the memory is not there after all.
    m_image = QImage(page, QImage::Format_RGB32);
    if (m_image.isNull()) {
        finish(QImage(), Error::OverBudget);
        return;
    }
    m_image.fill(Qt::white);
}

void PageCapture::nextTile()
{
    if (++m_tileIndex == m_tiles.size()) {
        finish(m_image);
        return;
    }
    m_marker = kMarkerColours[m_tileIndex % std::size(kMarkerColours)];
    m_misplaced = 0;
    // A tile at the top of the page is shown from the top of the view, the
    // marker's row below it; any other tile one row lower, the marker's row
    // above it. The view is scrolled one row back for those, which the
    // page's scroll range always has room for: the last tile ends at the
    // page's end.
    m_tileRow = m_tiles[m_tileIndex].y() > 0 ? 1 : 0;
    m_step = Step::Marking;
    m_tileClock.start();
    sendScript();
}

QPoint PageCapture::scrollTarget() const
{
    return m_tiles[m_tileIndex] - QPoint(0, m_tileRow);
}

int PageCapture::markerRow() const
{
    return m_tileRow == 0 ? m_tileSize.height() : 0;
}

void PageCapture::sendScript()
{
    if (!m_running)
        return;
    if (m_tileClock.hasExpired(kTileBudgetMs)) {
        finish(QImage(), Error::Failed);
        return;
    }
    // The tag lets replies to earlier scripts be told apart and ignored.
    const QPoint at = scrollTarget();
    const bool marking = m_step == Step::Marking;
    const QString colour = marking ? QColor(m_marker).name() : QString();
    const QString tag
        = QStringLiteral("%1 %2 %3 %4").arg(m_page->probeToken()).arg(m_generation).arg(m_tileIndex).arg(int(m_step));
    m_page->runJavaScript(
        QString::fromLatin1(kProbeScript).arg(at.x()).arg(at.y()).arg(colour).arg(markerRow()).arg(tag), kWorld);
    m_retryTimer.start();
}

void PageCapture::onProbe(const QString &payload)
{
    const bool awaitingReply = m_step == Step::Measuring || m_step == Step::Marking;
    if (!m_running || !awaitingReply)
        return;
    const QStringList f = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 11 || f[0].toULongLong() != m_generation || f[1].toLongLong() != m_tileIndex
        || f[2].toInt() != int(m_step))
        return;

    const QPoint shown(f[3].toInt(), f[4].toInt());
    const QSize viewport(f[5].toInt(), f[6].toInt());
    // The renderer may still be laying out at the old size, or the page may
    // have moved the scroll position itself: ask again on the next frames.
    const bool misplaced = shown != scrollTarget();
    if (viewport != m_viewSize || (misplaced && ++m_misplaced < kMisplacedTries)) {
        sendScript();
        return;
    }
    m_retryTimer.stop();

    if (m_step == Step::Measuring) {
        const int clientWidth = f[7].toInt(), scrollWidth = f[8].toInt();
        const int clientHeight = f[9].toInt(), scrollHeight = f[10].toInt();
        fitToPage(QSize(clientWidth - viewport.width() + scrollWidth, clientHeight - viewport.height() + scrollHeight));
        return;
    }
    // A page that would not scroll where it was asked is drawn where it is.
    m_tiles[m_tileIndex] = shown + QPoint(0, m_tileRow);
    m_step = Step::AwaitMarked;
    m_pollClock.start();
    pollGrab();
}

void PageCapture::pollGrab()
{
    if (!m_running)
        return;
    // Only the marker's pixel is looked at while waiting: a whole tile is
    // tens of megabytes, and copying it on every poll kept the window's
    // thread busy for most of a render.
    const QImage marker = m_view->grab(QRect(0, markerRow(), 1, 1)).toImage();
    if (marker.isNull()) {
        finish(QImage(), Error::Failed);
        return;
    }
    if (!nearColour(marker.pixel(0, 0), m_marker) && !m_pollClock.hasExpired(kMarkedWaitMs)) {
        m_pollTimer.start();
        return;
    }
    // The frame whose marker was just read is drawn straight into the
    // picture: nothing runs between the two, so it cannot change meanwhile.
    {
        QPainter painter(&m_image);
        m_view->render(&painter, m_tiles[m_tileIndex], QRegion(QRect(QPoint(0, m_tileRow), m_tileSize)));
    }
    nextTile();
}

void PageCapture::finish(const QImage &image, Error error)
{
    m_running = false;
    m_error = error;
    ++m_generation;
    m_retryTimer.stop();
    m_pollTimer.stop();
    m_tiles.clear();
    const QImage result = image;
    m_image = QImage();
    // The page is left as it was found: at the top, without the marker.
    if (!result.isNull())
        m_page->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"
                                             "var m = document.getElementById('lanqi-capture-marker');"
                                             "if (m) m.remove();"),
                              kWorld);
    Q_EMIT finished(result);
}

} // namespace lanqi
