#include "render/render_window.h"

#include "render/load_failure.h"
#include "render/page_capture.h"
#include "render/render_settings.h"
#include "render/shop_runtime.h"
#include "render/silent_page.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace lanqi {

namespace {

// The answer to the list of addresses still loading may not come at all from
// a page that is stuck; the page is taken without the list after this long.
constexpr int kPendingListWaitMs = 3000;

// How long a page waits for the blank page before it to finish loading.
constexpr int kBlankWaitMs = 2000;

// Chromium's code for a navigation that another one replaced.
constexpr int kAborted = -3;

// What the picture lacks of the page: pictures not complete and style sheets
// not applied. Runs in our own world. Scripts and frames are left out: those
// the shop runtime answers from within leave no trace of having loaded, so
// they cannot be told from those still loading.
const char kPendingScript[] = R"(
(function () {
    var pending = [];
    function add(u) {
        if (u && /^(https?|file):/i.test(u) && pending.indexOf(u) < 0)
            pending.push(u);
    }
    Array.prototype.forEach.call(document.images, function (i) { if (!i.complete) add(i.currentSrc || i.src); });
    document.querySelectorAll('link[rel~="stylesheet"][href]').forEach(function (l) { if (!l.sheet) add(l.href); });
    return pending;
})())";

int loadTimeoutMs()
{
    bool ok = false;
    const double seconds = Settings::text(keys::RenderLoadTimeout).toDouble(&ok);
    if (!ok || seconds <= 0)
        return 20000;
    return int(std::min(seconds * 1000, 24.0 * 3600 * 1000));
}

qint64 memoryBudgetMb()
{
    bool ok = false;
    const qint64 mb = Settings::text(keys::RenderMemoryBudget).toLongLong(&ok);
    return ok && mb > 0 ? mb : 256;
}

QString loadFailureMessage(const QWebEngineLoadingInfo &info)
{
    return QStringLiteral("页面没有打开，没有生成图片。\n地址：%1\n原因：%2")
        .arg(info.url().toDisplayString(), loadFailureReason(info));
}

QString captureFailureMessage(PageCapture::Error error, const QSize &page)
{
    const QString size = QStringLiteral("%1×%2").arg(page.width()).arg(page.height());
    switch (error) {
    case PageCapture::Error::TooLarge:
        return QStringLiteral("页面有 %1 像素，超过了 JPEG 图片的最大宽度和高度 %2 像素，无法生成图片。"
                              "请减少页面的内容后再试。")
            .arg(size)
            .arg(PageCapture::kMaxPictureEdge);
    case PageCapture::Error::OverBudget:
        return QStringLiteral("页面有 %1 像素，生成图片要用 %2 MB 内存，超过了上限 %3 MB，无法生成图片。"
                              "请减少页面的内容后再试。")
            .arg(size)
            .arg(qint64(page.width()) * page.height() * 4 / (1024 * 1024) + 1)
            .arg(memoryBudgetMb());
    case PageCapture::Error::Failed: return QStringLiteral("无法截取页面，没有生成图片。");
    case PageCapture::Error::None:
    case PageCapture::Error::Cancelled: break;
    }
    return QString();
}

// Runs `loop` until `done` holds or the time is up; true when done.
template <typename Done> bool spinUntil(QEventLoop &loop, int timeoutMs, Done done)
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

QString unloadedAddressesMessage(const QStringList &addresses)
{
    // A page may name hundreds; the first ones tell the story.
    constexpr int kShown = 20;
    QStringList lines = addresses.mid(0, kShown);
    if (addresses.size() > kShown)
        lines << QStringLiteral("……还有 %1 个地址").arg(addresses.size() - kShown);
    const QString seconds = QString::number(loadTimeoutMs() / 1000.0);
    if (lines.isEmpty())
        return QStringLiteral("页面在 %1 秒内没有加载完，图片是页面当时的样子，可能缺少部分内容。").arg(seconds);
    return QStringLiteral("页面在 %1 秒内没有加载完，图片是页面当时的样子，缺少以下地址的内容：\n%2")
        .arg(seconds, lines.join(u'\n'));
}

RenderWindow::RenderWindow(QWebEngineProfile *profile, QWidget *parent, const QString &firstPage)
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
    m_loadDeadline.setSingleShot(true);
    connect(&m_loadDeadline, &QTimer::timeout, this, &RenderWindow::onLoadDeadline);
    m_blankGuard.setSingleShot(true);
    m_blankGuard.setInterval(kBlankWaitMs);
    connect(&m_blankGuard, &QTimer::timeout, this, [this] {
        m_blanking = false;
        loadPending();
    });

    // The browser puts its drawing surface into the view when its engine
    // starts. A window already shown at that moment is rebuilt for the
    // surface, and the rebuild maps it on the screen, whatever the window's
    // attributes say. Starting the engine first lets show() make the window
    // right once, off the screen.
    if (firstPage.isEmpty())
        clearPage();
    else
        navigate(firstPage);
    show();
}

RenderWindow::~RenderWindow()
{
    // A script answer the page hands back as it goes must find nothing to do.
    m_awaitingLoad = false;
    m_recapture = false;
    ++m_loadGeneration;
    m_loadDeadline.stop();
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

void RenderWindow::navigate(const QString &localHtmlPath)
{
    m_recapture = false;
    m_capture->cancel();
    m_awaitingLoad = true;
    ++m_loadGeneration;
    m_unloaded.clear();
    m_timedOut = false;
    m_error.clear();
    m_loadDeadline.start(loadTimeoutMs());
    m_pendingPath = QFileInfo(localHtmlPath).absoluteFilePath();
    if (!m_blanking)
        loadPending();
}

void RenderWindow::clearPage()
{
    m_blanking = true;
    m_blankGuard.start();
    m_page->setUrl(QUrl(QStringLiteral("about:blank")));
}

void RenderWindow::loadPending()
{
    if (!m_pendingPath.isEmpty())
        m_page->load(QUrl::fromLocalFile(std::exchange(m_pendingPath, QString())));
}

void RenderWindow::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    const auto status = info.status();
    if (m_blanking) {
        if (status != QWebEngineLoadingInfo::LoadStartedStatus) {
            m_blanking = false;
            m_blankGuard.stop();
            loadPending();
        }
        return;
    }
    if (!m_awaitingLoad) {
        // The page goes somewhere else of its own accord while it is being
        // captured: what it lands on is the picture, or the failure.
        if (status == QWebEngineLoadingInfo::LoadStartedStatus && m_capture->isRunning()) {
            m_recapture = true;
            m_capture->cancel();
            m_awaitingLoad = true;
            ++m_loadGeneration;
            m_loadDeadline.start(loadTimeoutMs());
        }
        return;
    }
    // The browser reports loading for the page as a whole: a navigation
    // that replaces one still loading joins its run, and the run ends once,
    // when the newest document is done. Its start and its address may still
    // be those of the replaced navigation, so neither is looked at.
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus: break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: // the page stopped itself: as it stands
        loadEnded();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // Replaced by a newer navigation of the page's own, which carries on.
        if (info.errorCode() == kAborted && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
            break;
        loadFailed(loadFailureMessage(info));
        break;
    }
}

void RenderWindow::onLoadDeadline()
{
    if (!m_awaitingLoad)
        return;
    // Taken as it stands; first the addresses it is still waiting for.
    const quint64 generation = m_loadGeneration;
    auto answered = std::make_shared<bool>(false);
    auto take = [this, generation, answered](const QStringList &pending) {
        if (*answered || generation != m_loadGeneration || !m_awaitingLoad)
            return;
        *answered = true;
        m_timedOut = true;
        m_unloaded = pending;
        loadEnded();
    };
    m_page->runJavaScript(QString::fromLatin1(kPendingScript), QWebEngineScript::ApplicationWorld,
                          [take](const QVariant &result) { take(result.toStringList()); });
    QTimer::singleShot(kPendingListWaitMs, this, [take] { take({}); });
}

void RenderWindow::loadEnded()
{
    m_awaitingLoad = false;
    m_loadDeadline.stop();
    if (m_recapture) {
        m_recapture = false;
        m_capture->start();
        return;
    }
    Q_EMIT pageCompleted();
}

void RenderWindow::loadFailed(const QString &message)
{
    m_awaitingLoad = false;
    m_loadDeadline.stop();
    m_error = message;
    if (m_recapture) {
        m_recapture = false;
        Q_EMIT captureFailed(message);
        Q_EMIT captured(QImage());
        return;
    }
    Q_EMIT pageFailed(message);
}

void RenderWindow::captureAsync()
{
    // Joins a capture that waits for the page to land somewhere.
    if (m_recapture)
        return;
    m_capture->setMemoryBudget(memoryBudgetMb() * 1024 * 1024);
    m_capture->start();
}

bool RenderWindow::isCapturing() const { return m_capture->isRunning() || m_recapture; }

void RenderWindow::onCaptureFinished(const QImage &image)
{
    restoreBrowserGeometry();
    // Given up for the page's own navigation: it is taken again.
    if (m_recapture)
        return;
    const PageCapture::Error error = m_capture->error();
    if (error == PageCapture::Error::Cancelled) {
        Q_EMIT captured(image);
        return;
    }
    if (image.isNull()) {
        m_error = captureFailureMessage(error, m_capture->pageSize());
        Q_EMIT captureFailed(m_error);
    } else {
        m_lastCapture = image;
    }
    // The page may be very large (the browser holds all of it); the picture
    // is taken, so it goes.
    if (m_blankAfterCapture)
        clearPage();
    Q_EMIT captured(image);
}

void RenderWindow::restoreBrowserGeometry() { m_view->setGeometry(homeGeometry()); }

bool RenderWindow::waitForPageCompleted(int timeoutMs)
{
    QEventLoop loop;
    bool completed = false;
    bool failed = false;
    const auto c = connect(this, &RenderWindow::pageCompleted, &loop, [&] {
        completed = true;
        loop.quit();
    });
    const auto f = connect(this, &RenderWindow::pageFailed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    spinUntil(loop, timeoutMs, [&] { return completed || failed; });
    disconnect(c);
    disconnect(f);
    return completed;
}

QImage RenderWindow::capture(int timeoutMs)
{
    QEventLoop loop;
    bool done = false;
    QImage result;
    const auto c = connect(this, &RenderWindow::captured, &loop, [&](const QImage &image) {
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

QImage RenderWindow::renderFile(const QString &localHtmlPath, int timeoutMs)
{
    navigate(localHtmlPath);
    return renderNavigated(timeoutMs);
}

QImage RenderWindow::renderNavigated(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (!waitForPageCompleted(timeoutMs))
        return QImage();
    return capture(int(std::max<qint64>(1, deadline.remainingTime())));
}

} // namespace lanqi
