#pragma once
// The home page 首页: the tool buttons, the news panel, the tutorial buttons
// and the information panel with the update check and the two feedback
// windows.
#include <QLabel>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace lanqi {

class NewsPanel;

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

    NewsPanel *newsPanel() const { return m_news; }
    // Null until the main window has painted once.
    QWebEngineView *newsBrowser() const;
    QWidget *welcomeCover() const;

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

    NewsPanel *m_news = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPlainTextEdit *m_pageCopy = nullptr;
};

} // namespace lanqi
