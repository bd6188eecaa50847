#include "app/home/updatewindow.h"

#include "framework/dialogs.h"
#include "framework/filedownload.h"
#include "net/updatecheck.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lanqi {

namespace {
QPointer<UpdateWindow> g_form4;
} // namespace

UpdateWindow *UpdateWindow::loaded() { return g_form4; }

bool UpdateWindow::startCheck(QPushButton *button, QPlainTextEdit *pageCopy)
{
    if (g_form4 || !button || !button->isEnabled())
        return false;
    auto *w = new UpdateWindow(button, pageCopy);
    g_form4 = w;
    button->setText(QString::fromUtf16(CheckingCaption));
    button->setEnabled(false);
    if (!w->m_check->start()) {
        w->close();
        return false;
    }
    return true;
}

UpdateWindow::UpdateWindow(QPushButton *button, QPlainTextEdit *pageCopy)
    : m_check(new UpdateCheck(this))
    , m_button(button)
    , m_pageCopy(pageCopy)
{
    setObjectName(QStringLiteral("Form4"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_check, &UpdateCheck::pageFetched, this, [this](const QString &text) {
        if (m_pageCopy)
            m_pageCopy->setPlainText(text);
    });
    connect(m_check, &UpdateCheck::upToDate, this,
            [this] { report(QString::fromUtf16(UpToDateMessage), QString::fromUtf16(UpToDateTitle)); });
    connect(m_check, &UpdateCheck::noArchive, this,
            [this] { report(QString::fromUtf16(NoUpdateMessage), QString::fromUtf16(NoUpdateTitle)); });
    connect(m_check, &UpdateCheck::newerOffered, this, &UpdateWindow::onNewer);
    connect(m_check, &UpdateCheck::connectionFailed, this, &UpdateWindow::onConnectionFailed);
    // Every outcome ends the check and unloads the window; the next check
    // starts from nothing.
    connect(m_check, &UpdateCheck::finished, this, &QWidget::close, Qt::QueuedConnection);
}

void UpdateWindow::restoreButton()
{
    if (!m_button)
        return;
    m_button->setText(QString::fromUtf16(CheckCaption));
    m_button->setEnabled(true);
}

void UpdateWindow::report(const QString &text, const QString &title)
{
    restoreButton();
    dialogs().message(text, title);
}

void UpdateWindow::onNewer(const QString &running, const QString &offered, const QUrl &archive)
{
    restoreButton();
    if (!dialogs().question(newVersionQuestion(running, offered), QString::fromUtf16(NewVersionTitle)))
        return;
    // The archive is saved where the user says, with the button showing the
    // progress (and taken until the transfer ends).
    FileDownload::start(archive, m_button);
}

void UpdateWindow::onConnectionFailed(const QString &reason)
{
    // The button reads "正在检查" until the warning has been confirmed. The
    // check found nothing either way, so no "暂无可更新版本！" follows.
    dialogs().message(connectionFailure(reason), QString::fromUtf16(ConnectionFailedTitle), Dialogs::Icon::Warning);
    restoreButton();
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    if (m_check->isRunning()) {
        m_check->cancel();
        restoreButton();
    }
    if (g_form4 == this)
        g_form4 = nullptr;
    event->accept();
}

} // namespace lanqi
