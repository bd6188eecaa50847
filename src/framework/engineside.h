#pragma once
// The browser side's own versions of what framework/webside.h hands the rest
// of the program; EngineSide (engineside.cpp) passes them on.
#include <QString>
#include <functional>

class QObject;
class QWebEngineView;
class QWidget;

namespace lanqi {

class PreviewWindow;
class RenderService;
enum class PreviewWindowKind;

namespace engine {

QWebEngineView *viewerBrowser(const QString &objectName, QWidget *parent);
PreviewWindow *previewWindow(PreviewWindowKind kind);
PreviewWindow *loadedPreviewWindow(PreviewWindowKind kind);
void closePreviewWindow(PreviewWindowKind kind);
bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by);
void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                       const std::function<void(bool)> &done);
void swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                       const std::function<void(bool)> &done);
void endLiveRefresh(QWebEngineView *view);
RenderService &renderService();
int renderWorkerMain(int argc, char *argv[]);

} // namespace engine

} // namespace lanqi
