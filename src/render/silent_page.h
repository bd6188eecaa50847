#pragma once

#include <QWebEnginePage>

// A page that can never interrupt the user: the render browser lives in a
// window nobody sees, so a dialog or a pop-up from a rendered page would
// either hang the render or surface out of nowhere.
//
// It also carries the private channel the capture code uses to hear back
// from scripts it runs: console lines that start with the page's token.
class SilentPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit SilentPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Unguessable by page scripts, which run in another world and never see it.
    QString probeToken() const { return m_token; }

Q_SIGNALS:
    void probeMessage(const QString& payload);

protected:
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QString m_token;
};
