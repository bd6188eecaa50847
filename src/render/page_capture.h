#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QTimer>

class QWebEngineView;

namespace lanqi {

class CapturePage;

// Takes one picture of the whole page shown in a view: measures the page at
// the view's width, sizes the view to the page, then grabs it piece by piece
// and stitches the pieces together.
//
// A single grab of a very tall view fails on real graphics hardware (the
// compositor texture has a size limit and comes back black), so the view is
// never made taller or wider than kMaxTileEdge; larger pages are scrolled
// under it.
//
// A finished script frame says nothing about when that frame reaches the
// widget, so no grab is trusted on timing. The view is one row taller than
// a tile, and each tile is shown with a one-pixel marker of a fresh colour
// in that spare row (below the tile at the top of the page, above it
// everywhere else): the frame that shows the marker is known to show the
// scrolled and resized page, and it is the frame drawn into the picture.
class PageCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTileEdge = 4096;
    // A tile's height: the view's, less the marker's row.
    static constexpr int kTileHeight = kMaxTileEdge - 1;
    // The largest width and height a JPEG can record.
    static constexpr int kMaxPictureEdge = 65535;

    enum class Error {
        None,
        Cancelled,  // cancel() or a new start
        TooLarge,   // the page is wider or taller than kMaxPictureEdge
        OverBudget, // the picture would take more memory than allowed
        Failed,     // the page could not be measured or shown
    };

    PageCapture(QWebEngineView *view, CapturePage *page, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    // Why the last capture gave no picture, and the page size it measured.
    Error error() const { return m_error; }
    QSize pageSize() const { return m_pageSize; }
    // The most bytes the picture may take; the page is measured first and
    // refused before anything is allocated or grabbed.
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }

    // Leaves the view at its page-sized geometry; putting it back is the
    // caller's business once finished() arrives.
    void start();
    // Ends a running capture at once with a null picture.
    void cancel();

Q_SIGNALS:
    // Exactly once per start(); a null image means the capture failed.
    void finished(const QImage &image);

private:
    enum class Step { Measuring, Marking, AwaitMarked };

    void fitToPage(const QSize &page);
    void sendScript();
    void onProbe(const QString &payload);
    void pollGrab();
    void nextTile();
    // Where the view is scrolled to show the current tile.
    QPoint scrollTarget() const;
    // The view's row that holds the marker: the one the tile leaves free.
    int markerRow() const;
    void finish(const QImage &image, Error error = Error::None);

    QWebEngineView *m_view;
    CapturePage *m_page;
    bool m_running = false;
    Error m_error = Error::None;
    QSize m_pageSize;
    qint64 m_budget = 0; // none
    quint64 m_generation = 0;
    Step m_step = Step::Measuring;
    QSize m_tileSize;
    QSize m_viewSize;
    QList<QPoint> m_tiles;
    qsizetype m_tileIndex = 0;
    int m_tileRow = 0; // the view's row that shows the tile's top: 0 or 1
    int m_misplaced = 0;
    QRgb m_marker = 0;
    QImage m_image;
    QTimer m_retryTimer;
    QTimer m_pollTimer;
    QElapsedTimer m_tileClock;
    QElapsedTimer m_pollClock;
};

} // namespace lanqi
