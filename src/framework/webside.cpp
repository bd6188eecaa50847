#include "framework/webside.h"

#include "framework/livepreview.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "framework/renderworker.h"

namespace lanqi {

namespace {

WebSide *g_side = nullptr;

// Nothing of the window asks for a browser before the browser side is there:
// browsers wait for the window's first paint, and it is loaded before they go.
WebSide &side()
{
    Q_ASSERT(g_side);
    return *g_side;
}

} // namespace

WebSide *webSide() { return g_side; }

void setWebSide(WebSide *side) { g_side = side; }

QWebEngineView *viewerBrowser(const QString &objectName, QWidget *parent)
{
    return side().viewerBrowser(objectName, parent);
}

PreviewWindow *previewWindow(PreviewWindowKind kind) { return side().previewWindow(kind); }

PreviewWindow *loadedPreviewWindow(PreviewWindowKind kind)
{
    // Asked of a window that cannot have been made yet: none is loaded.
    return g_side ? g_side->loadedPreviewWindow(kind) : nullptr;
}

void closePreviewWindow(PreviewWindowKind kind)
{
    if (g_side)
        g_side->closePreviewWindow(kind);
}

bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by)
{
    return side().showPreview(page, kind, by);
}

void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                       const std::function<void(bool)> &done)
{
    side().loadKeepingScroll(view, file, context, done);
}

void swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                       const std::function<void(bool)> &done)
{
    side().swapKeepingScroll(view, page, context, done);
}

void endLiveRefresh(QWebEngineView *view) { side().endLiveRefresh(view); }

RenderService &renderService() { return side().renderService(); }

bool isRenderWorkerCall(int argc, char *argv[]) { return argc >= 3 && qstrcmp(argv[1], "--render-worker") == 0; }

int renderWorkerMain(int argc, char *argv[])
{
    return isRenderWorkerCall(argc, argv) ? side().renderWorkerMain(argc, argv) : -1;
}

namespace {

QString &workerProgram()
{
    static QString program;
    return program;
}

} // namespace

void useRenderWorker(const QString &program) { workerProgram() = program; }

QString renderWorkerProgram() { return workerProgram(); }

} // namespace lanqi
