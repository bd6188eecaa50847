#pragma once
// The browser side of the program: every unit that calls the browser engine
// (preview windows and browsers, live preview, pictures, batches, the web
// feedback form). The window, its pages and the modules never call the engine
// themselves; they reach that side through the functions declared beside its
// classes (previewwindow.h, livepreview.h, renderservice.h ...), which forward
// to the WebSide set here. In the window on Linux that side is a library of
// its own, loaded once the window has been painted: the engine's libraries
// cost more to load than the window takes to build. Other programs link it,
// and it sets itself as they start.
#include <QMetaObject>
#include <QString>
#include <functional>

class QLabel;
class QObject;
class QUrl;
class QWebEngineView;
class QWidget;

namespace lanqi {

class BatchDialog;
class PreviewWindow;
class RenderService;
struct Module;
enum class PreviewWindowKind;

class WebSide {
public:
    virtual ~WebSide() = default;

    // A browser of the program's own kind (previewwindow.h).
    virtual QWebEngineView *viewerBrowser(const QString &objectName, QWidget *parent) = 0;
    virtual void load(QWebEngineView *view, const QUrl &url) = 0;
    virtual void setHtml(QWebEngineView *view, const QString &html, const QUrl &base) = 0;
    virtual QUrl url(QWebEngineView *view) = 0;
    virtual bool isLoading(QWebEngineView *view) = 0;
    // Calls done(ok) each time the view's page has loaded, while context lives.
    virtual QMetaObject::Connection onLoadFinished(QWebEngineView *view, QObject *context,
                                                   std::function<void(bool)> done)
        = 0;

    // The preview windows (previewwindow.h).
    virtual PreviewWindow *previewWindow(PreviewWindowKind kind) = 0;
    virtual PreviewWindow *loadedPreviewWindow(PreviewWindowKind kind) = 0;
    virtual void closePreviewWindow(PreviewWindowKind kind) = 0;
    virtual bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by) = 0;

    // Live preview (livepreview.h).
    virtual void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                                   const std::function<void(bool)> &done)
        = 0;
    virtual void swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                                   const std::function<void(bool)> &done)
        = 0;
    virtual void endLiveRefresh(QWebEngineView *view) = 0;

    // Pictures, batches, thumbnails and the web feedback form.
    virtual RenderService &renderService() = 0;
    virtual BatchDialog *openBatch(const Module &module, QWidget *parent) = 0;
    virtual void showModuleThumbnail(QLabel *label, const QString &moduleId) = 0;
    virtual void showWebForm() = 0;
    // The program run as a batch's render worker (renderworker.h).
    virtual int renderWorkerMain(int argc, char *argv[]) = 0;
};

// The browser side; null until it has been loaded (see above).
WebSide *webSide();
void setWebSide(WebSide *side);

} // namespace lanqi
