#pragma once
// The preview windows: Form3 (maximized, resizable) and Form7 (fixed size),
// each holding one silent browser WebBrowser1.
#include "engine/module.h"
#include "render/silent_page.h"

#include <QPointer>
#include <QWidget>

class QWebEngineView;

namespace lanqi {

namespace engine {
bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by);
}

// The page of a browser the user looks at: silent, and a link meant for a new
// window opens in the system's browser, as a shop visitor's click would.
class ViewerPage : public SilentPage {
    Q_OBJECT
public:
    using SilentPage::SilentPage;

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
};

// A silent browser for a window of the program, without a context menu.
QWebEngineView *viewerBrowser(const QString &objectName, QWidget *parent);

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(PreviewWindowKind kind);
    QWebEngineView *browser() const { return m_browser; }
    // Virtual, as the window's units call them (framework/webside.h).
    virtual void navigate(const QString &localFile);
    // The page whose preview the window shows (set by showPreview); any other
    // navigation forgets it.
    const QObject *shownFor() const { return m_shownFor; }
    // Form7's callers may set their own caption and client size; the window
    // is centred at its new size.
    virtual void setFixedClientSize(const QSize &size);

private:
    friend bool engine::showPreview(const QString &, PreviewWindowKind, const QObject *);
    QWebEngineView *m_browser;
    QPointer<const QObject> m_shownFor;
};

// Loaded when first asked for; closing unloads it.
PreviewWindow *previewWindow(PreviewWindowKind kind);
PreviewWindow *loadedPreviewWindow(PreviewWindowKind kind); // null when not loaded
void closePreviewWindow(PreviewWindowKind kind);
void closePreviewWindows();

// Writes the page to the preview file and shows it in the chosen window, with
// the main window behind it, as the preview of `by` (a page, or nobody). False
// when the preview file cannot be written.
bool showPreview(const QString &page, PreviewWindowKind kind, const QObject *by = nullptr);
QString previewFilePath();
// The page as the program writes it for a browser. Scratch pages are GB18030;
// a page that does not say so (a code fragment, a panel that is a page of its
// own) gets the declaration in front, or the browser guesses its character set
// and a short Chinese text comes out as Latin letters.
QString declaredPage(const QString &page);

} // namespace lanqi
