#include "render/render_window.h"

#include "render/page_capture.h"
#include "render/shop_runtime.h"
#include "render/silent_page.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

namespace lanqi {

namespace {

// Runs `loop` until `done` holds or the time is up; true when done.
template <typename Done>
bool spinUntil(QEventLoop& loop, int timeoutMs, Done done)
{
    if (done())
        return true;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return done();
}

} // namespace

RenderWindow::RenderWindow(QWebEngineProfile* profile, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("网页快照提取保存工具"));
    setAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(800, 600);

    if (!profile) {
        profile = new QWebEngineProfile(this);
        installShopRuntime(profile);
    }
    m_page = new CapturePage(profile, this);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    restoreBrowserGeometry();

    m_capture = new PageCapture(m_view, m_page, this);
    connect(m_capture, &PageCapture::finished, this, &RenderWindow::onCaptureFinished);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &RenderWindow::onLoadingChanged);

    // The browser puts its drawing surface into the view when its engine
    // starts. A window already shown at that moment is rebuilt for the
    // surface, and the rebuild maps it on the screen, whatever the window's
    // attributes say. Starting the engine first lets show() make the window
    // right once, off the screen.
    m_page->setUrl(QUrl(QStringLiteral("about:blank")));
    show();
}

RenderWindow::~RenderWindow()
{
    // A page must go before its profile, which may be one of our children.
    delete m_capture;
    delete m_view;
    delete m_page;
}

QRect RenderWindow::homeGeometry()
{
    // The design place of the browser, converted from twips at 15 per pixel.
    return QRect(64, -133, kHomeWidth, 97);
}

void RenderWindow::navigate(const QString& localHtmlPath)
{
    m_capture->cancel();
    m_awaitingLoad = true;
    m_page->load(QUrl::fromLocalFile(QFileInfo(localHtmlPath).absoluteFilePath()));
}

void RenderWindow::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The browser reports loading for the page as a whole: a navigation
    // that replaces one still loading joins its run, and the run ends once,
    // when the newest document is done. Its start and its address may still
    // be those of the replaced navigation, so neither is looked at.
    if (!m_awaitingLoad)
        return;
    const auto status = info.status();
    if (status == QWebEngineLoadingInfo::LoadSucceededStatus
        || status == QWebEngineLoadingInfo::LoadFailedStatus) {
        m_awaitingLoad = false;
        Q_EMIT pageCompleted();
    }
}

void RenderWindow::captureAsync()
{
    m_capture->start();
}

bool RenderWindow::isCapturing() const
{
    return m_capture->isRunning();
}

void RenderWindow::onCaptureFinished(const QImage& image)
{
    restoreBrowserGeometry();
    if (!image.isNull())
        m_lastCapture = image;
    Q_EMIT captured(image);
}

void RenderWindow::restoreBrowserGeometry()
{
    m_view->setGeometry(homeGeometry());
}

bool RenderWindow::waitForPageCompleted(int timeoutMs)
{
    QEventLoop loop;
    bool completed = false;
    const auto c = connect(this, &RenderWindow::pageCompleted, &loop, [&] {
        completed = true;
        loop.quit();
    });
    spinUntil(loop, timeoutMs, [&] { return completed; });
    disconnect(c);
    return completed;
}

QImage RenderWindow::capture(int timeoutMs)
{
    QEventLoop loop;
    bool done = false;
    QImage result;
    const auto c = connect(this, &RenderWindow::captured, &loop, [&](const QImage& image) {
        done = true;
        result = image;
        loop.quit();
    });
    captureAsync();
    if (!spinUntil(loop, timeoutMs, [&] { return done; }))
        m_capture->cancel();
    disconnect(c);
    return result;
}

QImage RenderWindow::renderFile(const QString& localHtmlPath, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    navigate(localHtmlPath);
    if (!waitForPageCompleted(timeoutMs))
        return QImage();
    return capture(int(std::max<qint64>(1, deadline.remainingTime())));
}

} // namespace lanqi
