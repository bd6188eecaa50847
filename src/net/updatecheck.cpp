#include "net/updatecheck.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "net/fetch.h"

#include <QFile>

namespace lanqi {

QString newVersionQuestion(const QString &running, const QString &offered)
{
    return QStringLiteral("  发现新版本，是否下载？\r\n\r\n  现用版本为： ") + running
           + QStringLiteral("\r\n\r\n  最新版本为： ") + offered;
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent)
{ }

UpdateCheck::~UpdateCheck() { cancel(); }

bool UpdateCheck::isRunning() const { return m_fetch != nullptr; }

bool UpdateCheck::start(const QUrl &newsPage)
{
    if (isRunning())
        return false;
    m_address = newsPage.isEmpty() ? QUrl(Settings::text(keys::NewsPage)) : newsPage;
    m_page.clear();
    m_links.clear();
    m_offer.reset();
    FetchOptions options;
    bool ok = false;
    const int timeoutMs = Settings::text(keys::UpdateTimeoutMs).toInt(&ok);
    options.timeoutMs = ok && timeoutMs > 0 ? timeoutMs : 15000;
    m_fetch = viewSource(
        m_address, this, [this](const QString &text) { onPage(text); }, options);
    return true;
}

void UpdateCheck::cancel()
{
    if (m_fetch) {
        m_fetch->cancel();
        m_fetch->deleteLater();
    }
    m_fetch = nullptr;
}

void UpdateCheck::onPage(const QString &text)
{
    m_fetch = nullptr; // finished; it deletes itself
    if (text.isEmpty()) {
        // Only the warning: a check that could not look has found nothing to
        // report as "no update".
        Q_EMIT connectionFailed();
        Q_EMIT finished();
        return;
    }
    m_page = text;
    // The page is read once; its links come from the same text.
    m_links = collectLinks(m_address.toString(), m_page);
    m_offer = newestArchive(m_links, Settings::text(keys::UpdateProductName));

    // A copy of the page in the work folder; failing to keep it changes nothing.
    const QString copy = WorkFolder::file(QStringLiteral("www1.htm"));
    QFile::remove(copy);
    writeTextFile(copy, m_page);
    Q_EMIT pageFetched(m_page);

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
