#include "framework/previewwindow.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "framework/engineside.h"
#include "framework/shell.h"
#include "framework/systembrowser.h"
#include "render/load_failure.h"
#include "render/shop_runtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace lanqi {

namespace {
// Chromium's code for a navigation that another one replaced.
constexpr int kReplaced = -3;

QPointer<PreviewWindow> g_form3;
QPointer<PreviewWindow> g_form7;

QPointer<PreviewWindow> &slot(PreviewWindowKind kind) { return kind == PreviewWindowKind::Form3 ? g_form3 : g_form7; }

void centre(QWidget *w)
{
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}
} // namespace

namespace {
// Stands in for the new window a link asks for: it is handed the link's
// address, gives web addresses to the system's browser and loads nothing.
class ExternalLink : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // Not from inside the browser's call: a failure asks a question.
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            QTimer::singleShot(0, qApp, [url] { openInSystemBrowser(url); });
        deleteLater();
        return false;
    }
};
} // namespace

QWebEnginePage *ViewerPage::createWindow(WebWindowType) { return new ExternalLink(profile(), this); }

QWebEngineView *engine::viewerBrowser(const QString &objectName, QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setObjectName(objectName);
    view->setPage(new ViewerPage(shopProfile(), view));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

PreviewWindow::PreviewWindow(PreviewWindowKind kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(kind == PreviewWindowKind::Form3 ? QStringLiteral("Form3") : QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("岚栖淘宝装修助手-预览"));
    m_browser = viewerBrowser(QStringLiteral("WebBrowser1"), this);
    // A page that does not open (an online tool while offline) says so in the
    // program's words, not on the browser's English error page.
    m_browser->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_browser->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != kReplaced)
            m_browser->setHtml(loadFailurePage(info), info.url());
    });
    // A page of anything else (an online tool) is no module's preview.
    connect(m_browser, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
        if (url != QUrl::fromLocalFile(previewFilePath()))
            m_shownFor = nullptr;
    });
    if (kind == PreviewWindowKind::Form3) {
        // The browser fills the client area at every size.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser);
        resize(713, 515);
        centre(this);
    } else {
        setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowCloseButtonHint);
        setFixedClientSize(QSize(748, 409));
        connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool) {
            m_browser->page()->runJavaScript(QStringLiteral("if (document.body) document.body.style.border = '0px';"));
        });
    }
}

void PreviewWindow::setFixedClientSize(const QSize &size)
{
    setFixedSize(size);
    m_browser->setGeometry(0, 0, size.width(), size.height());
    centre(this);
}

void PreviewWindow::navigate(const QString &localFile)
{
    m_shownFor = nullptr;
    m_browser->load(QUrl::fromLocalFile(localFile));
}

PreviewWindow *engine::previewWindow(PreviewWindowKind kind)
{
    auto &w = slot(kind);
    if (!w)
        w = new PreviewWindow(kind);
    return w;
}

PreviewWindow *engine::loadedPreviewWindow(PreviewWindowKind kind) { return slot(kind); }

void engine::closePreviewWindow(PreviewWindowKind kind)
{
    // The window is deleted on the next turn of the event loop; forgetting it
    // now means a preview right after this gets a fresh one.
    if (auto &w = slot(kind)) {
        PreviewWindow *closing = w;
        w = nullptr;
        closing->close();
    }
}

bool engine::showPreview(const QString &page, PreviewWindowKind kind, const QObject *by)
{
    const QString path = previewFilePath();
    QFile::remove(path);
    if (!writeTextFile(path, declaredPage(page), nullptr, Keep::Scratch))
        return false;
    PreviewWindow *w = engine::previewWindow(kind);
    if (kind == PreviewWindowKind::Form3)
        w->showMaximized();
    else
        w->show();
    w->navigate(path);
    w->m_shownFor = by;
    w->raise();
    if (shell() && shell()->mainWindow())
        shell()->mainWindow()->lower();
    return true;
}

} // namespace lanqi
