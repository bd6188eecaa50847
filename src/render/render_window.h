#pragma once

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace lanqi {

class CapturePage;
class PageCapture;

// The hidden window that hosts the render browser. It is "shown" without
// ever reaching the screen, because a browser that believes itself hidden
// stops painting and there would be nothing to grab.
//
// One render goes: navigate() -> pageCompleted() -> captureAsync() ->
// captured(image). A page whose main document cannot be loaded ends in
// pageFailed() instead; a page that is still loading at the load deadline
// counts as completed, as it stands. Nothing here blocks except the helpers
// marked so.
class RenderWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHomeWidth = 752;
    static constexpr int kDefaultTimeoutMs = 120000;

    // Without a profile the window makes a fresh off-the-record one of its
    // own, with the shop runtime, so renders leave no cache, cookies or
    // storage behind. A first page given here is navigated to at once (the
    // browser starts with it instead of a blank page).
    explicit RenderWindow(QWebEngineProfile *profile = nullptr, QWidget *parent = nullptr,
                          const QString &firstPage = QString());
    ~RenderWindow() override;

    QWebEngineView *browser() const { return m_view; }
    // Where the browser waits between captures: outside the client area,
    // laid out at the home width.
    static QRect homeGeometry();
    // The picture of the last successful capture, kept until the next one.
    QImage lastCapture() const { return m_lastCapture; }

    // Returns at once. Replaces a navigation that has not completed yet, so
    // only the latest page reports completion; ends a running capture with
    // a null picture.
    void navigate(const QString &localHtmlPath);
    // The addresses the latest page was still loading when the load deadline
    // passed; empty when it loaded in time.
    QStringList unloadedAddresses() const { return m_unloaded; }
    bool loadTimedOut() const { return m_timedOut; }
    // Why the latest page gave no picture, for the user; empty when it did,
    // or when a newer navigation overtook it.
    QString errorMessage() const { return m_error; }

    // Fits the browser to the page, takes the picture and puts the browser
    // back at its home geometry; answers with captured(). A call while a
    // capture runs joins it.
    void captureAsync();
    bool isCapturing() const;
    // After each picture the page is replaced by a blank one to give its
    // memory back; a window used for one picture only keeps it instead.
    void setBlankAfterCapture(bool blank) { m_blankAfterCapture = blank; }

    // Blocking helpers for the command line and tests. They spin a local
    // event loop, so the GUI must use the signals instead.
    bool waitForPageCompleted(int timeoutMs = kDefaultTimeoutMs);
    QImage capture(int timeoutMs = kDefaultTimeoutMs);
    QImage renderFile(const QString &localHtmlPath, int timeoutMs = kDefaultTimeoutMs);
    // The same for the page navigated to last (or given when the window was made).
    QImage renderNavigated(int timeoutMs = kDefaultTimeoutMs);

Q_SIGNALS:
    // Once for the latest navigate(), when its top-level document has
    // finished loading or the load deadline has passed.
    void pageCompleted();
    // Instead of pageCompleted(), when the top-level document could not be
    // loaded: the page, or a page it went on to, is unreachable or answered
    // with an error. The message says so for the user.
    void pageFailed(const QString &message);
    // Once per capture; a null image means the capture failed or was
    // overtaken by a new navigation. A failure the user should hear of
    // (a page too large, a page that went away) is told by captureFailed()
    // just before.
    void captured(const QImage &image);
    void captureFailed(const QString &message);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadDeadline();
    void loadEnded();
    void loadFailed(const QString &message);
    void onCaptureFinished(const QImage &image);
    void restoreBrowserGeometry();
    void clearPage();
    void loadPending();

    QWebEngineView *m_view = nullptr;
    CapturePage *m_page = nullptr;
    PageCapture *m_capture = nullptr;
    QImage m_lastCapture;
    bool m_awaitingLoad = false;
    // The page went to another address while it was being captured: the
    // capture starts again once that one is loaded.
    bool m_recapture = false;
    quint64 m_loadGeneration = 0;
    QTimer m_loadDeadline;
    QStringList m_unloaded;
    bool m_timedOut = false;
    QString m_error;
    // The blank page put in at the start and after each capture may still be
    // loading when the next page is asked for, and the end of its load would
    // pass for the end of that page's: the next page waits for it (at most
    // kBlankWaitMs).
    bool m_blanking = false;
    bool m_blankAfterCapture = true;
    QString m_pendingPath;
    QTimer m_blankGuard;
};

// Tells the user that a picture was taken at the load deadline and which
// addresses it lacks.
QString unloadedAddressesMessage(const QStringList &addresses);

} // namespace lanqi
