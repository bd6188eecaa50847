/*
 * Runs the mail feedback window, which keeps a single instance held in a guarded pointer.
 * Submitting builds the body from the contact and message boxes and the mail from the chosen
 * server and subject, then hands it to SmtpSend. The send button is disabled while a send runs.
 * SmtpSend's finished signal reports the outcome through onSent, which re-enables the button and
 * shows either the success message or a failure text chosen by mailFailureText.
 */
#include "app/feedback/mailwindow.h"

#include "app/feedback/feedbackwindow.h"
#include "core/feedback.h"
#include "framework/dialogs.h"
#include "net/feedbackmail.h"
#include "net/smtpsend.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace lanqi {

namespace {
// The window deletes itself on close, and QPointer then turns null, so the next showWindow builds
// a fresh window.
QPointer<MailWindow> g_form5;
} // namespace

// Null when no window is open.
MailWindow *MailWindow::loaded() { return g_form5; }

MailWindow *MailWindow::showWindow()
{
    if (!g_form5) {
        g_form5 = new MailWindow;
        // Centred only when first created; a window that is already open keeps the place the user
        // moved it to.
        centreOnScreen(g_form5);
    }
    g_form5->show();
    g_form5->raise();
    g_form5->activateWindow();
    return g_form5;
}

MailWindow::MailWindow()
    : m_smtp(new SmtpSend(this))
{
    setUpFeedbackWindow(this, QStringLiteral("Form5"), 10365, 7890);
    auto *grid = new QGridLayout(this);

    m_subject = new QComboBox;
    m_subject->setObjectName(QStringLiteral("Combo1(1)"));
    m_subject->addItems(feedbackSubjects());
    grid->addWidget(new QLabel(QStringLiteral("主题:")), 0, 0);
    grid->addWidget(m_subject, 0, 1);

    m_contact = new QLineEdit(QString::fromUtf16(ContactHint));
    m_contact->setObjectName(QStringLiteral("Text1(0)"));
    grid->addWidget(new QLabel(QStringLiteral("联系方式:")), 1, 0);
    grid->addWidget(m_contact, 1, 1);

    m_message = new QPlainTextEdit(feedbackExamples());
    m_message->setObjectName(QStringLiteral("Text1(3)"));
    grid->addWidget(new QLabel(QStringLiteral("建议与留言内容:")), 2, 0, 1, 2);
    grid->addWidget(m_message, 3, 0, 1, 2);

    auto *row = new QHBoxLayout;
    m_server = new QComboBox;
    m_server->setObjectName(QStringLiteral("Combo1(0)"));
    m_server->addItems({QStringLiteral("服务器一"), QStringLiteral("服务器二"), QStringLiteral("服务器三")});
    row->addWidget(m_server);
    row->addWidget(redNote(QStringLiteral("<--提交失败尝试更换服务器看看！")));
    row->addStretch();
    m_send = new QPushButton(QStringLiteral("提交"));
    m_send->setObjectName(QStringLiteral("Command1(0)"));
    auto *clearButton = new QPushButton(QStringLiteral("清空"));
    clearButton->setObjectName(QStringLiteral("Command1(1)"));
    row->addWidget(m_send);
    row->addWidget(clearButton);
    grid->addLayout(row, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);

    connect(m_send, &QPushButton::clicked, this, &MailWindow::send);
    connect(clearButton, &QPushButton::clicked, this, &MailWindow::clear);
    // The text carried by finished is ignored; the message shown depends only on the outcome.
    connect(m_smtp, &SmtpSend::finished, this, [this](SmtpSend::Outcome outcome, const QString &) { onSent(outcome); });
}

void MailWindow::send()
{
    // A second click while a send is still running does nothing, so only one mail is in flight at
    // a time.
    if (m_smtp->isRunning())
        return;
    const QString body = feedbackMailBody(m_contact->text(), m_message->toPlainText());
    // The server box's index selects the account that the mail is sent with.
    const auto mail = feedbackMail(m_server->currentIndex(), m_subject->currentText(), body);
    // A choice without an account cannot send; that is a failed send as any other.
    if (!mail || !m_smtp->start(*mail)) {
        onSent(SmtpSend::Outcome::Failed);
        return;
    }
    // Disabled only after a successful start; onSent enables it again when finished arrives.
    m_send->setEnabled(false);
}

void MailWindow::onSent(SmtpSend::Outcome outcome)
{
    m_send->setEnabled(true);
    if (outcome == SmtpSend::Outcome::Sent) {
        dialogs().message(QString::fromUtf16(MailSentMessage), QStringLiteral("提示!"));
        return;
    }
    dialogs().message(mailFailureText(outcome), QStringLiteral("提示"), Dialogs::Icon::Warning);
}

// Maps a failed outcome to the text shown; refused certificates, refused logins and unreachable
// servers get a line of their own after the general failure message.
QString mailFailureText(SmtpSend::Outcome outcome)
{
    // Without encryption the account would have been readable on the way:
    // that is no network trouble, and another try would not help.
    if (outcome == SmtpSend::Outcome::NoEncryption)
        return QString::fromUtf16(MailNotEncryptedMessage);
    QString text = QString::fromUtf16(MailFailedMessage);
    switch (outcome) {
    case SmtpSend::Outcome::CertificateRefused:
        return text + QStringLiteral("\r\n邮件服务器的证书没有通过验证，没有发送。");
    case SmtpSend::Outcome::LoginRefused: return text + QStringLiteral("\r\n邮件服务器拒绝了帐号登录。");
    case SmtpSend::Outcome::Unreachable: return text + QStringLiteral("\r\n连接不上邮件服务器。");
    // Any other failure, such as a send that could not start, shows the general message alone.
    default: return text;
    }
}

void MailWindow::clear()
{
    m_contact->clear();
    m_message->clear();
}

} // namespace lanqi
