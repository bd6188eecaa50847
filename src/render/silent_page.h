#pragma once

#include <QWebEnginePage>

namespace lanqi {

// A page that can never interrupt the user: no JavaScript dialog is ever shown
// and no page can open a window of its own. Pages are loaded from local files
// (the preview file, the render page) that name web addresses for their
// pictures, styles and scripts, so local content may reach them.
class SilentPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit SilentPage(QWebEngineProfile *profile, QObject *parent = nullptr);
    explicit SilentPage(QObject *parent = nullptr);

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void allowRemoteContent();
};

// The render browser's page. It carries the private channel the capture code
// uses to hear back from scripts it runs: console lines that start with the
// page's token.
class CapturePage : public SilentPage {
    Q_OBJECT
public:
    explicit CapturePage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Unguessable by page scripts, which run in another world and never see it.
    QString probeToken() const { return m_token; }

Q_SIGNALS:
    void probeMessage(const QString &payload);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;

private:
    QString m_token;
};

} // namespace lanqi
