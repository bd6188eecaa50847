/*
 * Provides the browser side of the window through the WebSide interface: EngineSide forwards each
 * call to the engine's own functions, or to the thumbnail, batch-dialog and web-form code. A
 * static instance registers itself with setWebSide while the code is being loaded, before any
 * caller asks webSide() for it. From then on, the rest of the program reaches the engine only
 * through that pointer.
 */
#include "framework/engineside.h"

#include "app/feedback/webformwindow.h"
#include "app/module_thumbnails.h"
#include "framework/batchdialog.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "framework/webside.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace lanqi {

namespace {

class EngineSide final : public WebSide {
public:
    QWebEngineView *viewerBrowser(const QString &objectName, QWidget *parent) override
    {
        return engine::viewerBrowser(objectName, parent);
    }
    void load(QWebEngineView *view, const QUrl &url) override { view->load(url); }
    void setHtml(QWebEngineView *view, const QString &html, const QUrl &base) override { view->setHtml(html, base); }
    QUrl url(QWebEngineView *view) override { return view->url(); }
    bool isLoading(QWebEngineView *view) override { return view->page()->isLoading(); }
    QMetaObject::Connection onLoadFinished(QWebEngineView *view, QObject *context,
                                           std::function<void(bool)> done) override
    {
        // Tying the connection to context means Qt drops it when context is destroyed, so done is
        // not called on a destroyed receiver; the returned handle lets the caller disconnect
        // sooner.
        return QObject::connect(view, &QWebEngineView::loadFinished, context, std::move(done));
    }

    PreviewWindow *previewWindow(PreviewWindowKind kind) override { return engine::previewWindow(kind); }
    PreviewWindow *loadedPreviewWindow(PreviewWindowKind kind) override { return engine::loadedPreviewWindow(kind); }
    void closePreviewWindow(PreviewWindowKind kind) override { engine::closePreviewWindow(kind); }
    bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by) override
    {
        return engine::showPreview(page, kind, by);
    }

    void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                           const std::function<void(bool)> &done) override
    {
        engine::loadKeepingScroll(view, file, context, done);
    }
    void swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                           const std::function<void(bool)> &done) override
    {
        engine::swapKeepingScroll(view, page, context, done);
    }
    void endLiveRefresh(QWebEngineView *view) override { engine::endLiveRefresh(view); }

    RenderService &renderService() override { return engine::renderService(); }
    BatchDialog *openBatch(const Module &module, QWidget *parent) override
    {
        // WA_DeleteOnClose makes the dialog delete itself once closed, so the returned pointer is
        // valid only while it stays open.
        auto *dialog = new BatchDialog(module, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    void showModuleThumbnail(QLabel *label, const QString &moduleId) override
    {
        // The qualified name is needed: unqualified, the call would resolve to this member and
        // recurse.
        lanqi::showModuleThumbnail(label, moduleId);
    }
    void showWebForm() override { WebFormWindow::showWindow(); }
    int renderWorkerMain(int argc, char *argv[]) override { return engine::renderWorkerMain(argc, argv); }
};

// Set as the program loads this side: with the program itself where it is
// linked in, or when the window loads it as a library of its own.
[[maybe_unused]] const bool installed = [] {
    // A function-local static lives until the program ends, so the pointer given to setWebSide
    // stays valid for every later caller.
    static EngineSide side;
    setWebSide(&side);
    return true;
}();

} // namespace

} // namespace lanqi
