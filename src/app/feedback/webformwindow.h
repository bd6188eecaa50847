#pragma once
// Form6, "建议与留言" through the maker's web form: a hidden browser holds the
// feedback page, "提交" fills its form and submits it, and three seconds later
// the window says whether the form took the title.
#include "core/settings.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWebEngineView;

namespace lanqi {

namespace keys {
inline constexpr SettingKey FeedbackPage{"feedback/webFormPage",
                                         u"https://www.lanqi-soft.com/webshow/feedback.asp?lx=fb"};
} // namespace keys

class WebFormWindow : public QWidget {
    Q_OBJECT
public:
    static WebFormWindow *showWindow();
    static WebFormWindow *loaded();
    ~WebFormWindow() override;

    QWebEngineView *browser() const { return m_browser; }
    QTimer *resultTimer() const { return m_timer; }

    void submit(); // Command1 "提交"
    void clear();  // Command2 "清空"

private:
    WebFormWindow();
    void loadForm();
    void onResult();

    QLineEdit *m_title;
    QComboBox *m_name;
    QLineEdit *m_mail;
    QPlainTextEdit *m_content;
    QPushButton *m_submit;
    QWebEngineView *m_browser;
    QTimer *m_timer;
    QString m_accepted; // the title as the form took it; empty when nothing was filled
};

inline constexpr const char16_t *RequiredFieldsMessage = u"带*为必填选项，请填写！"; // warning, "提示！"
inline constexpr const char16_t *WebFormSentMessage = u"提交成功，感谢你的支持！";   // "恭喜！"
inline constexpr const char16_t *WebFormFailedMessage = u"提交失败，网络有问题或者服务器有问题！"; // warning, "提示！"

} // namespace lanqi
