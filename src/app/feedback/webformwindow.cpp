#include "app/feedback/webformwindow.h"

#include "app/feedback/feedbackwindow.h"
#include "core/feedback.h"
#include "framework/dialogs.h"
#include "render/silent_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace lanqi {

namespace {
QPointer<WebFormWindow> g_form6;

// The walk over the feedback page's form, as the page has always been filled:
// every INPUT in document order; one of size 35 or 16 is filled by its id
// ("title", "who", and "email", which also fills the content box "nr");
// any other submit INPUT is clicked where the walk meets it, so a button
// before "email" sends the form before the mail and content are in it. The
// result is the title as the form took it.
const char *const FillScript = R"((function (title, who, mail, content) {
  var accepted = '';
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (String(e.tagName).toUpperCase() !== 'INPUT')
      continue;
    var size = e.getAttribute('size');
    if (size === '35' || size === '16') {
      if (e.id === 'title') {
        e.value = title;
        accepted = e.value;
      } else if (e.id === 'who') {
        e.value = who;
      } else if (e.id === 'email') {
        e.value = mail;
        var nr = document.getElementById('nr') || document.getElementsByName('nr')[0];
        if (nr)
          nr.value = content;
      }
    } else if (String(e.type).toLowerCase() === 'submit') {
      e.click();
    }
  }
  return accepted;
}))";
} // namespace

WebFormWindow *WebFormWindow::loaded() { return g_form6; }

WebFormWindow *WebFormWindow::showWindow()
{
    if (!g_form6) {
        g_form6 = new WebFormWindow;
        centreOnScreen(g_form6);
    }
    g_form6->show();
    g_form6->raise();
    g_form6->activateWindow();
    return g_form6;
}

WebFormWindow::WebFormWindow()
{
    setUpFeedbackWindow(this, QStringLiteral("Form6"), 7545, 6300);
    auto *grid = new QGridLayout(this);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("Text1"));
    grid->addWidget(new QLabel(QStringLiteral("标题:")), 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(redNote(QStringLiteral("*")), 0, 2);

    m_name = new QComboBox;
    m_name->setObjectName(QStringLiteral("Combo1(1)"));
    m_name->addItems(feedbackSubjects());
    grid->addWidget(new QLabel(QStringLiteral("名称:")), 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(redNote(QStringLiteral("*")), 1, 2);

    m_mail = new QLineEdit(QString::fromUtf16(ContactHint));
    m_mail->setObjectName(QStringLiteral("Text4"));
    grid->addWidget(new QLabel(QStringLiteral("邮箱:")), 2, 0);
    grid->addWidget(m_mail, 2, 1);

    m_content = new QPlainTextEdit(feedbackExamples());
    m_content->setObjectName(QStringLiteral("Text3"));
    grid->addWidget(new QLabel(QStringLiteral("内容:")), 3, 0, Qt::AlignTop);
    grid->addWidget(m_content, 3, 1);
    grid->addWidget(redNote(QStringLiteral("*")), 3, 2, Qt::AlignTop);
    grid->setRowStretch(3, 1);

    auto *row = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("Command3"));
    auto *clearButton = new QPushButton(QStringLiteral("清空"));
    clearButton->setObjectName(QStringLiteral("Command2"));
    m_submit = new QPushButton(QStringLiteral("提交"));
    m_submit->setObjectName(QStringLiteral("Command1"));
    row->addStretch();
    row->addWidget(back);
    row->addWidget(clearButton);
    row->addWidget(m_submit);
    grid->addLayout(row, 4, 0, 1, 3);

    // The feedback page lives in a browser nobody sees; its alerts and new
    // windows come to nothing.
    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setPage(new SilentPage(m_browser));
    m_browser->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(3000);
    m_timer->setSingleShot(true);

    connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(clearButton, &QPushButton::clicked, this, &WebFormWindow::clear);
    connect(m_submit, &QPushButton::clicked, this, &WebFormWindow::submit);
    connect(m_timer, &QTimer::timeout, this, &WebFormWindow::onResult);
    loadForm();
}

WebFormWindow::~WebFormWindow()
{
    // The page goes first, while the window it reports to is still whole.
    m_timer->stop();
    delete m_browser;
    m_browser = nullptr;
}

void WebFormWindow::loadForm() { m_browser->load(QUrl(Settings::text(keys::FeedbackPage).trimmed())); }

void WebFormWindow::submit()
{
    if (m_title->text().isEmpty() || m_name->currentText().isEmpty() || m_content->toPlainText().isEmpty()) {
        dialogs().message(QString::fromUtf16(RequiredFieldsMessage), QStringLiteral("提示！"), Dialogs::Icon::Warning);
        return;
    }
    m_submit->setEnabled(false);
    m_accepted.clear();
    // The texts go in as JSON, so nothing typed can change the script.
    const QJsonArray args{m_title->text(), m_name->currentText(), m_mail->text(), m_content->toPlainText()};
    QString call = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    call = QString::fromLatin1(FillScript) + u'(' + call.mid(1, call.size() - 2) + u')';
    m_browser->page()->runJavaScript(call, QWebEngineScript::ApplicationWorld, [this](const QVariant &result) {
        if (m_browser)
            m_accepted = result.toString();
    });
    m_timer->start();
}

void WebFormWindow::onResult()
{
    m_timer->stop();
    if (!m_accepted.isEmpty())
        dialogs().message(QString::fromUtf16(WebFormSentMessage), QStringLiteral("恭喜！"));
    else
        dialogs().message(QString::fromUtf16(WebFormFailedMessage), QStringLiteral("提示！"), Dialogs::Icon::Warning);
    // A fresh form for the next message either way.
    m_submit->setEnabled(true);
    loadForm();
    m_accepted.clear();
}

void WebFormWindow::clear()
{
    m_title->clear();
    m_content->clear();
    m_mail->clear();
}

} // namespace lanqi
