#pragma once

#include <QImage>
#include <QRect>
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
// captured(image). Nothing here blocks except the helpers marked so.
class RenderWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHomeWidth = 752;
    static constexpr int kDefaultTimeoutMs = 120000;

    // Without a profile the window makes a fresh off-the-record one of its
    // own, with the shop runtime, so renders leave no cache, cookies or
    // storage behind.
    explicit RenderWindow(QWebEngineProfile* profile = nullptr, QWidget* parent = nullptr);
    ~RenderWindow() override;

    QWebEngineView* browser() const { return m_view; }
    // Where the browser waits between captures: outside the client area,
    // laid out at the home width.
    static QRect homeGeometry();
    // The picture of the last successful capture, kept until the next one.
    QImage lastCapture() const { return m_lastCapture; }

    // Returns at once. Replaces a navigation that has not completed yet, so
    // only the latest page reports completion; ends a running capture with
    // a null picture.
    void navigate(const QString& localHtmlPath);

    // Fits the browser to the page, takes the picture and puts the browser
    // back at its home geometry; answers with captured(). A call while a
    // capture runs joins it.
    void captureAsync();
    bool isCapturing() const;

    // Blocking helpers for the command line and tests. They spin a local
    // event loop, so the GUI must use the signals instead.
    bool waitForPageCompleted(int timeoutMs = kDefaultTimeoutMs);
    QImage capture(int timeoutMs = kDefaultTimeoutMs);
    QImage renderFile(const QString& localHtmlPath, int timeoutMs = kDefaultTimeoutMs);

Q_SIGNALS:
    // Once for the latest navigate(), when its top-level document has
    // finished loading (or failed to: the error page counts as the page).
    void pageCompleted();
    // Once per capture; a null image means the capture failed or was
    // overtaken by a new navigation.
    void captured(const QImage& image);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onCaptureFinished(const QImage& image);
    void restoreBrowserGeometry();

    QWebEngineView* m_view = nullptr;
    CapturePage* m_page = nullptr;
    PageCapture* m_capture = nullptr;
    QImage m_lastCapture;
    bool m_awaitingLoad = false;
};

} // namespace lanqi
