#include "net/updatecheck.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "net/fetch.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

namespace lanqi {

QString newVersionQuestion(const QString &running, const QString &offered)
{
    return QStringLiteral("  发现新版本，是否下载？\r\n\r\n  现用版本为： ") + running
           + QStringLiteral("\r\n\r\n  最新版本为： ") + offered;
}

QString connectionFailure(const QString &reason)
{
    return QString::fromUtf16(ConnectionFailedMessage) + u'\n' + reason;
}

// What the scan of the page's links and the check share: the scan stops as
// soon as the check no longer waits for it.
struct UpdateCheck::LinkScan {
    std::atomic<bool> dropped{false};
};

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &UpdateCheck::onDeadline);
}

UpdateCheck::~UpdateCheck() { cancel(); }

bool UpdateCheck::isRunning() const { return m_fetch != nullptr || m_scan != nullptr; }

bool UpdateCheck::start(const QUrl &newsPage)
{
    if (isRunning())
        return false;
    m_address = newsPage.isEmpty() ? QUrl(Settings::text(keys::NewsPage)) : newsPage;
    m_page.clear();
    m_offer.reset();
    bool ok = false;
    const int timeoutMs = Settings::text(keys::UpdateTimeoutMs).toInt(&ok);
    // One limit for the whole check: the page and the search of its links.
    m_deadline->start(ok && timeoutMs > 0 ? timeoutMs : 15000);
    FetchOptions options;
    options.timeoutMs = 0;
    options.maxBytes = NewsPageMaxBytes;
    m_fetch = viewSource(
        m_address, this, [this](const QString &text, const FetchResult &r) { onPage(text, r); }, options);
    return true;
}

void UpdateCheck::cancel()
{
    m_deadline->stop();
    if (m_fetch) {
        m_fetch->cancel();
        m_fetch->deleteLater();
    }
    m_fetch = nullptr;
    if (m_scan)
        m_scan->dropped = true;
    m_scan.reset();
}

void UpdateCheck::fail(const QString &reason)
{
    // Only the warning: a check that could not look has found nothing to
    // report as "no update".
    cancel();
    Q_EMIT connectionFailed(reason);
    Q_EMIT finished();
}

void UpdateCheck::onDeadline()
{
    if (m_fetch)
        fail(reason::timedOut(m_deadline->interval()));
    else if (m_scan)
        fail(QStringLiteral("页面在 %1 秒内没有读完").arg(secondsText(m_deadline->interval())));
}

void UpdateCheck::onPage(const QString &text, const FetchResult &result)
{
    m_fetch = nullptr; // finished; it deletes itself
    if (text.isEmpty()) {
        fail(result.ok() ? reason::emptyPage() : result.error);
        return;
    }
    m_page = text;
    // A copy of the page in the work folder; failing to keep it changes nothing.
    const QString copy = WorkFolder::file(QStringLiteral("www1.htm"));
    QFile::remove(copy);
    writeTextFile(copy, m_page);
    Q_EMIT pageFetched(m_page);

    // The links are searched away from the window's thread: a page of a few
    // megabytes takes a moment, and the deadline keeps running meanwhile.
    auto scan = std::make_shared<LinkScan>();
    m_scan = scan;
    QPointer<UpdateCheck> self(this);
    const QString address = m_address.toString();
    const QString page = m_page;
    const QString product = Settings::text(keys::UpdateProductName);
    QThreadPool::globalInstance()->start([scan, self, address, page, product] {
        ArchivePicker picker(product);
        forEachLink(address, page, [&](const QString &link) {
            if (scan->dropped.load())
                return false;
            picker.consider(link);
            return true;
        });
        if (scan->dropped.load())
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [scan, self, offer = picker.best()] {
                if (self && self->m_scan == scan && !scan->dropped.load())
                    self->onLinksSearched(offer);
            },
            Qt::QueuedConnection);
    });
}

void UpdateCheck::onLinksSearched(const std::optional<ArchiveOffer> &offer)
{
    m_scan.reset();
    m_deadline->stop();
    m_offer = offer;
    const QString running = runningVersion();
    if (!m_offer)
        Q_EMIT noArchive();
    else if (compareVersions(m_offer->version, *parseVersion(running)) <= 0)
        Q_EMIT upToDate(running, m_offer->versionText);
    else
        Q_EMIT newerOffered(running, m_offer->versionText, QUrl(m_offer->link));
    Q_EMIT finished();
}

} // namespace lanqi
