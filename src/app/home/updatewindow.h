#pragma once
// Form4, the update window: never shown, it holds one running update check.
// It is made when a check starts and closed when the check has ended; closing
// it early (the tray's "隐藏", shutdown) drops the check and gives the button
// back. The messages, the question and the download are here; the check itself
// is the window-free UpdateCheck.
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace lanqi {

class UpdateCheck;

class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    // Starts a check whose state `button` (Command29) shows: "正在检查" and
    // disabled while it runs. Nothing starts while a check runs or while the
    // button is busy otherwise (an archive downloading); false then. The news
    // page text, once fetched, is copied into `pageCopy` when given.
    static bool startCheck(QPushButton *button, QPlainTextEdit *pageCopy = nullptr);
    static UpdateWindow *loaded(); // null when no check runs

    UpdateCheck *check() const { return m_check; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    UpdateWindow(QPushButton *button, QPlainTextEdit *pageCopy);
    void restoreButton();
    void onNewer(const QString &running, const QString &offered, const QUrl &archive);
    void onConnectionFailed(const QString &reason);
    void report(const QString &text, const QString &title);

    UpdateCheck *m_check;
    QPointer<QPushButton> m_button;
    QPointer<QPlainTextEdit> m_pageCopy;
};

} // namespace lanqi
