/*
 * Shows the news in a browser that sits under a welcome cover. The constructor builds only the
 * cover and the retry timer; the browser is made in start, once whenBrowsersMayStart lets browsers
 * be created. start hooks the browser's load result and calls reach, which asks the news address
 * with a 15 second limit; onReached either arms a retry a minute later or loads the local news
 * page. showState lifts the cover only when the page has loaded and the news was reached, and
 * shows the offline note only when the news was not reached and no request is still pending.
 */
#include "app/home/newspanel.h"

#include "app/scratchpages.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/browserstart.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "framework/webside.h"
#include "net/fetch.h"

#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lanqi {

namespace {
constexpr int kRetryMs = 60000;
constexpr int kAskTimeoutMs = 15000;
} // namespace

NewsPanel::NewsPanel(QWidget *parent)
    : QWidget(parent)
{
    // Cover and browser are both placed at Size, so the panel is kept at the same fixed size.
    setFixedSize(Size);

    // The welcome cover lies over the panel until the news is in; offline it
    // says so below the welcome.
    auto *cover = new QFrame(this);
    cover->setObjectName(QStringLiteral("Frame13(83)"));
    cover->setGeometry(QRect(QPoint(0, 0), Size));
    cover->setAutoFillBackground(true);
    auto *coverLayout = new QVBoxLayout(cover);
    coverLayout->addStretch();
    auto *welcome = new QLabel(QStringLiteral("欢迎使用岚栖淘宝装修助手"));
    welcome->setAlignment(Qt::AlignCenter);
    QFont f = welcome->font();
    f.setPointSize(f.pointSize() + 6);
    welcome->setFont(f);
    coverLayout->addWidget(welcome);
    m_offlineNote = new QLabel(QString::fromUtf16(OfflineText));
    m_offlineNote->setObjectName(QStringLiteral("newsOffline"));
    m_offlineNote->setAlignment(Qt::AlignCenter);
    m_offlineNote->setStyleSheet(QStringLiteral("color:#808080"));
    m_offlineNote->hide();
    coverLayout->addWidget(m_offlineNote);
    coverLayout->addStretch();
    m_cover = cover;

    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &NewsPanel::reach);

    // Until start runs there is no browser, so newsBrowser gives null.
    whenBrowsersMayStart(this, [this] { start(); });
}

void NewsPanel::setRetryInterval(int ms) { m_retry->setInterval(ms); }

void NewsPanel::start()
{
    m_browser = viewerBrowser(QStringLiteral("WebBrowser4"), this);
    m_browser->setGeometry(QRect(QPoint(0, 0), Size));
    m_browser->show();
    // The browser is made after the cover and would lie over it; the cover is raised back on top.
    m_cover->raise();
    // loadFinished speaks of the top-level document only; frames inside it
    // report nothing here.
    webSide()->onLoadFinished(m_browser, this, [this](bool ok) {
        // A failed load leaves the cover up.
        m_pageLoaded = ok;
        showState();
    });
    reach();
}

void NewsPanel::load()
{
    // The page the start-up wrote, or written again once the clean-up took it.
    const QString path = WorkFolder::file(QStringLiteral("caidanGG.htm"));
    if (!QFile::exists(path)) {
        // Writing the page again arms the clean-up timer, which takes it away later.
        writeTextFile(path, newsPanelPage());
        if (shell())
            shell()->armCleanupTimer();
    }
    // Cleared before the load so the cover stays until loadFinished reports success.
    m_pageLoaded = false;
    webSide()->load(m_browser, QUrl::fromLocalFile(path));
}

void NewsPanel::reach()
{
    // One request at a time: a retry or start while one is pending does nothing.
    if (m_asking)
        return;
    FetchOptions options;
    options.timeoutMs = kAskTimeoutMs;
    m_asking = fetchPage(
        QUrl(Settings::text(keys::NewsPage).trimmed()), this,
        [this](const FetchResult &result) { onReached(result.ok()); }, options);
}

void NewsPanel::onReached(bool reached)
{
    m_asking = nullptr; // the request goes once this returns
    m_newsReached = reached;
    // After a failure the retry timer asks again once; a success with the page already loaded
    // loads nothing again.
    if (!reached)
        m_retry->start();
    else if (!m_pageLoaded)
        load();
    showState();
}

void NewsPanel::showState()
{
    // Of the four combinations of the two flags, only loaded and reached hides the cover.
    m_cover->setVisible(!(m_pageLoaded && m_newsReached));
    m_offlineNote->setVisible(!m_newsReached && !m_asking);
}

} // namespace lanqi
