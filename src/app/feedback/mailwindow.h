#pragma once
// Form5, "建议与留言" by mail: subject, contact and message go to the maker's
// mailbox through one of three mail accounts. The send runs in the
// background; "提交" waits until the server has answered.
#include "net/smtpsend.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lanqi {

class MailWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the window, loading it first if it is not open; modeless.
    static MailWindow *showWindow();
    static MailWindow *loaded();

    void send();  // Command1(0) "提交"
    void clear(); // Command1(1) "清空"

private:
    MailWindow();
    void onSent(SmtpSend::Outcome outcome);

    QComboBox *m_subject;
    QLineEdit *m_contact;
    QPlainTextEdit *m_message;
    QComboBox *m_server;
    QPushButton *m_send;
    SmtpSend *m_smtp;
};

inline constexpr const char16_t *MailSentMessage = u"提交成功,感谢你的支持!";                   // title "提示!"
inline constexpr const char16_t *MailFailedMessage = u"提交失败！\r\n\r\n请检查网络是否正常！"; // warning, "提示"
// A login would have gone unencrypted (warning, "提示").
inline constexpr const char16_t *MailNotEncryptedMessage = u"邮件服务器不支持加密连接，为保护帐号没有发送。";
// The message of a failed send: MailFailedMessage with the reason on a line of
// its own where one is known; MailNotEncryptedMessage alone when the server
// offered no encryption.
QString mailFailureText(SmtpSend::Outcome outcome);

} // namespace lanqi
