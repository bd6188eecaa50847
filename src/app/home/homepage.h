#pragma once
// The home page 首页: the tool buttons, the news panel behind its welcome
// cover, the tutorial buttons and the information panel with the update check
// and the two feedback windows.
#include <QLabel>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace lanqi {

// A caption that opens something when clicked, drawn as a link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &objectName, const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

    QWebEngineView *newsBrowser() const { return m_news; }
    QWidget *welcomeCover() const { return m_cover; }

    // Command28(i): a tool in Form7 or Form3, or a tutorial in the system's browser.
    void openTool(int index);
    void startUpdateCheck(); // Command29 and Label26(11)

private:
    QWidget *buildTools();
    QWidget *buildPictures();
    QWidget *buildNews();
    QWidget *buildTutorials();
    QWidget *buildInfo();
    QPushButton *toolButton(int index);
    void openFixedTool(int index);
    void openMaximizedTool(int index);

    QWebEngineView *m_news = nullptr;
    QWidget *m_cover = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPlainTextEdit *m_pageCopy = nullptr;
};

// Opens the address in the system's default browser.
void openInSystemBrowser(const QUrl &url);

} // namespace lanqi
