#include "render/silent_page.h"

#include <QUuid>
#include <QWebEngineSettings>

namespace lanqi {

SilentPage::SilentPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    allowRemoteContent();
}

SilentPage::SilentPage(QObject *parent)
    : QWebEnginePage(parent)
{
    allowRemoteContent();
}

void SilentPage::allowRemoteContent()
{
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
}

void SilentPage::javaScriptAlert(const QUrl &, const QString &) { }

bool SilentPage::javaScriptConfirm(const QUrl &, const QString &) { return false; }

bool SilentPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) { return false; }

QWebEnginePage *SilentPage::createWindow(WebWindowType) { return nullptr; }

CapturePage::CapturePage(QWebEngineProfile *profile, QObject *parent)
    : SilentPage(profile, parent)
    , m_token(QStringLiteral("lanqi-probe-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // Scroll bars would both narrow the layout below the home width and end
    // up in the picture; the page is never scrolled by hand anyway.
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

void CapturePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &)
{
    // Everything else the page logs is dropped: there is nobody to read it.
    if (message.startsWith(m_token))
        Q_EMIT probeMessage(message.mid(m_token.size()).trimmed());
}

} // namespace lanqi
