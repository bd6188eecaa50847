// The feedback windows: the mail window against a loopback mail server (what
// arrives, which account, TLS when offered, failures), and the web form
// window against a feedback page on loopback.
#include "app/feedback/mailwindow.h"
#include "app/feedback/webformwindow.h"
#include "core/feedback.h"
#include "net/feedbackmail.h"
#include "support/loopbackhttp.h"
#include "support/loopbacksmtp.h"
#include "support/testcerts.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineView>

using namespace lanqi;
using test::LoopbackHttp;
using test::LoopbackSmtp;
using test::TestCertificates;

namespace {
const QByteArray Password = "tirozabe51730264"; // the built-in one of servers one and two

QString domain() { return QStringLiteral("mail.example"); }

// A feedback page as the window expects it; `fields` is the form's inside.
QByteArray feedbackPage(const QString &fields)
{
    // The form submits by GET to /webshow/save.asp, so every submitted value ends up in the
    // request target that LoopbackHttp records, where field() reads it back. The page also carries
    // a script that raises an alert when it runs.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                          "<form method=\"get\" action=\"/webshow/save.asp\">%1</form>"
                          "<script>alert('你好');</script></body></html>")
        .arg(fields)
        .toUtf8();
}

// The form's inside is built from these five snippets in a different order or subset per test.
// Their name attributes (title, who, email, nr) are the query keys that field() looks up in the
// saved request.
const QString Title = QStringLiteral("<input type=\"text\" size=\"35\" id=\"title\" name=\"title\">");
const QString Who = QStringLiteral("<input type=\"text\" size=\"16\" id=\"who\" name=\"who\">");
const QString Email = QStringLiteral("<input type=\"text\" size=\"35\" id=\"email\" name=\"email\">");
const QString Content = QStringLiteral("<textarea id=\"nr\" name=\"nr\"></textarea>");
// Tests place Submit either after or before Email and Content. When it comes before them, the
// saved request carries those two fields empty.
const QString Submit = QStringLiteral("<input type=\"submit\" value=\"提交\">");

// Reads one value from the query of a recorded request target. It returns an empty string when the
// key is absent, which the tests use to mean "not sent".
QString field(const QString &target, const QString &name)
{
    // The query is taken still percent-encoded, so QUrlQuery decodes each value exactly once at
    // the end.
    QString query = QUrl(target).query(QUrl::FullyEncoded);
    // A GET form encodes a space as '+', which QUrlQuery leaves as '+'. Rewriting it to %20 first
    // makes "title=a+b" come back as "a b". A '+' the user typed arrives as %2B and is not
    // touched.
    query.replace(u'+', QStringLiteral("%20"));
    // The full decoding turns percent-encoded UTF-8 back into the Chinese text the tests typed.
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}
} // namespace

// The certificates are made once for the whole class. Each test function gets a fresh Sandbox and
// ScriptedDialogs from init, plus mail settings pointing at 127.0.0.1. cleanup closes whatever
// window is still open before releasing them in reverse order.
class FeedbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // This forces direct connections for the whole application, so the loopback SMTP and HTTP
        // servers are reached without any configured proxy in between.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // certs stays empty when the Qt build has no TLS support. Every test that needs a login
        // then skips, and tlsServer must not be called.
        if (QSslSocket::supportsSsl())
            certs = TestCertificates::make(certDir.path());
    }
    void init()
    {
        // The sandbox and dialogs are created before any Settings::setText call below, and cleanup
        // releases them in reverse order.
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
        // The mail settings are pointed at the test authority's CA file only when certificates
        // exist. Without it no certificate chain could be checked.
        if (certs)
            Settings::setText(keys::MailCaFile, certs->caFile);
        Settings::setText(keys::MailHost, QStringLiteral("127.0.0.1"));
        Settings::setText(keys::MailDomain, domain());
        Settings::setText(keys::MailRecipient, QStringLiteral("maker@mail.example"));
        // 10000 ms is below the 15000 ms the tests wait for a dialog, so a server that stalls
        // turns into a failure dialog before the wait gives up.
        Settings::setText(keys::MailTimeoutMs, QStringLiteral("10000"));
        // This is a page address for tests that start no HTTP server. The web form tests replace
        // it with the URL of their own LoopbackHttp.
        Settings::setText(keys::FeedbackPage, QStringLiteral("http://127.0.0.1:9/feedback.asp?lx=fb"));
    }
    void cleanup()
    {
        // Both pointers are cast to QWidget so the braced list has a single element type. A window
        // that was never opened gives null and is skipped.
        for (QWidget *w :
             {static_cast<QWidget *>(MailWindow::loaded()), static_cast<QWidget *>(WebFormWindow::loaded())})
            if (w)
                w->close();
        // Closing may complete later, so this waits until both loaded() calls return null. The
        // next test's showWindow then builds a new window instead of reusing this one.
        QTRY_VERIFY(!MailWindow::loaded() && !WebFormWindow::loaded());
        dialogs.reset();
        sandbox.reset();
    }

    // This checks the mail window's initial texts, fixed size and entry counts. It then checks
    // that the clear button empties both the contact line and the message.
    void mailWindow_startsWithItsTexts()
    {
        MailWindow *w = MailWindow::showWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("建议与留言"));
        QCOMPARE(w->size(), QSize(691, 526));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        auto *subject = w->findChild<QComboBox *>(QStringLiteral("Combo1(1)"));
        QCOMPARE(subject->count(), 3);
        QCOMPARE(subject->currentIndex(), 0);
        // The first subject entry embeds installationId() and ends in a space. The web form's
        // "who" field is expected to hold the same text.
        QCOMPARE(subject->currentText(), QStringLiteral("建议-用户名:") + installationId() + u' ');
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->text(), QStringLiteral("可以QQ，或者邮箱哦！"));
        QCOMPARE(w->findChild<QPlainTextEdit *>(QStringLiteral("Text1(3)"))->toPlainText(),
                 QStringLiteral("例如一:\n你好!我有小小的建议,建议如下!\n\n例如二\n你好!我想合作!\n\n例如三\n你好!"
                                "软件运行不正常!\n\n"));
        auto *server = w->findChild<QComboBox *>(QStringLiteral("Combo1(0)"));
        QCOMPARE(server->currentText(), QStringLiteral("服务器一"));
        // The three server entries are used by the tests: index 0 and 1 send with an account, and
        // index 2 is the server that fails without connecting.
        QCOMPARE(server->count(), 3);
        w->findChild<QPushButton *>(QStringLiteral("Command1(1)"))->click(); // 清空
        QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->text().isEmpty());
        QVERIFY(w->findChild<QPlainTextEdit *>(QStringLiteral("Text1(3)"))->toPlainText().isEmpty());
    }

    // Each row names the server index and the one account the loopback server accepts for it. A
    // wrong account for the index would fail the login. The third row expects the charset to
    // switch to UTF-8 when the message holds characters outside GB2312.
    void mail_arrivesAsTyped_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("server one") << 0 << "tovrik"
                                    << "你好!软件运行不正常!\n第二行" << QByteArray("GB2312");
        QTest::newRow("server two") << 1 << "norveh8"
                                    << "我想合作" << QByteArray("GB2312");
        QTest::newRow("beyond GB2312 goes as UTF-8") << 0 << "tovrik"
                                                     << "繁體丟€😀" << QByteArray("UTF-8");
    }
    void mail_arrivesAsTyped()
    {
        QFETCH(int, server);
        QFETCH(QString, account);
        QFETCH(QString, message);
        QFETCH(QByteArray, charset);
        if (!certs)
            QSKIP("no TLS here: a login is never sent without it");
        LoopbackSmtp smtp(tlsServer(account.toUtf8()));
        Settings::setText(keys::MailPort, QString::number(smtp.port()));
        MailWindow *w = MailWindow::showWindow();
        w->findChild<QComboBox *>(QStringLiteral("Combo1(0)"))->setCurrentIndex(server);
        // The third subject entry is chosen. The decoded Subject header is compared against it
        // below, and it differs from the first entry checked in mailWindow_startsWithItsTexts.
        w->findChild<QComboBox *>(QStringLiteral("Combo1(1)"))->setCurrentIndex(2);
        w->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->setText(QStringLiteral("QQ 10001"));
        w->findChild<QPlainTextEdit *>(QStringLiteral("Text1(3)"))->setPlainText(message);
        auto *send = w->findChild<QPushButton *>(QStringLiteral("Command1(0)"));
        send->click();
        // The button is already disabled when click() returns. Its coming back enabled is what
        // marks the end of the exchange, so the wait on the next line relies on it.
        QVERIFY(!send->isEnabled()); // while the server talks
        QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), 15000);
        // Exactly one dialog is expected, the success message. A failure would show a different
        // text and the title without the trailing '!'.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("提交成功,感谢你的支持!"));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("提示!"));

        QCOMPARE(smtp.mails.size(), 1);
        const LoopbackSmtp::Mail &mail = smtp.mails.first();
        QCOMPARE(mail.from, (account + u'@' + domain()).toUtf8());
        QCOMPARE(mail.to, QList<QByteArray>{"maker@mail.example"});
        // The login and the mail must both have gone over the TLS connection, not only one of
        // them.
        QVERIFY(smtp.loggedIn && smtp.loginOverTls && mail.overTls);
        const test::ReceivedMail got = test::decodeMail(mail.data);
        QCOMPARE(got.subject, QStringLiteral("反馈-用户名:") + installationId() + u' ');
        QCOMPARE(got.charset, charset);
        // The expected body is the contact line, a blank line, the message, and a closing CRLF.
        QString expected = QStringLiteral("联系方式:[QQ 10001]\r\n\r\n") + message + QStringLiteral("\r\n");
        // Only the first row contains "\n第二行". Its bare LF is expected as CRLF in the mail, and in
        // the other rows the replace finds nothing.
        expected.replace(QStringLiteral("\n第二行"), QStringLiteral("\r\n第二行"));
        QCOMPARE(got.body, expected);
    }

    // A wrong password reaches the server and gets the extra line about the refused login. Server
    // three has no account, so the client never talks to the server (connects false) and only the
    // generic text appears.
    void mail_failuresSayTheyFailed_data()
    {
        QTest::addColumn<QString>("password"); // of server one in the settings
        QTest::addColumn<int>("server");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "wrong" << 0 << true
                                        << "提交失败！\r\n\r\n请检查网络是否正常！\r\n邮件服务器拒绝了帐号登录。";
        QTest::newRow("server three without an account")
            << "" << 2 << false << "提交失败！\r\n\r\n请检查网络是否正常！";
    }
    void mail_failuresSayTheyFailed()
    {
        QFETCH(QString, password);
        QFETCH(int, server);
        QFETCH(bool, connects);
        QFETCH(QString, message);
        if (!certs)
            QSKIP("no TLS here: a login is never sent without it");
        LoopbackSmtp smtp(tlsServer("tovrik"));
        Settings::setText(keys::MailPort, QString::number(smtp.port()));
        // An empty password leaves the server one password setting at its built-in value.
        if (!password.isEmpty())
            Settings::setText(keys::MailServer1Password, password);
        MailWindow *w = MailWindow::showWindow();
        w->findChild<QComboBox *>(QStringLiteral("Combo1(0)"))->setCurrentIndex(server);
        auto *send = w->findChild<QPushButton *>(QStringLiteral("Command1(0)"));
        send->click();
        // The wait is on the dialog, not the button, because the failure path is checked by the
        // message it shows.
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs->shown.isEmpty(), 15000);
        QCOMPARE(dialogs->shown.first().text, message);
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("提示"));
        // After a failure the button must be usable again for a retry.
        QVERIFY(send->isEnabled());
        QVERIFY(smtp.mails.isEmpty());
        // smtp.verbs is non-empty exactly when the client spoke to the server, so it must match
        // the row's connects value.
        QCOMPARE(!smtp.verbs.isEmpty(), connects);
    }

    void mail_withoutEncryptionSendsNothingAndSaysWhy_data()
    {
        // The two rows cover a server that never offers STARTTLS and one that offers it but
        // answers the request with 454.
        QTest::addColumn<bool>("offerStartTls");
        QTest::addColumn<QByteArray>("startTlsAnswer");
        QTest::newRow("no STARTTLS") << false << QByteArray();
        QTest::newRow("STARTTLS refused") << true << QByteArray("454 TLS not available");
    }
    void mail_withoutEncryptionSendsNothingAndSaysWhy()
    {
        QFETCH(bool, offerStartTls);
        QFETCH(QByteArray, startTlsAnswer);
        // The no-STARTTLS row needs no certificate, so it runs even where TLS is unsupported. Only
        // the refusing row needs certs and skips without them.
        LoopbackSmtp::Options o{"tovrik", Password};
        o.offerStartTls = offerStartTls;
        if (offerStartTls) {
            if (!certs)
                QSKIP("no TLS here");
            o.certificateFile = certs->certificateFile;
            o.keyFile = certs->keyFile;
            o.startTlsAnswer = startTlsAnswer;
        }
        LoopbackSmtp smtp(o);
        Settings::setText(keys::MailPort, QString::number(smtp.port()));
        MailWindow::showWindow()->findChild<QPushButton *>(QStringLiteral("Command1(0)"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs->shown.isEmpty(), 15000);
        // Exactly one message is allowed: the reason for not sending, with no success or generic
        // failure dialog alongside it.
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("邮件服务器不支持加密连接，为保护帐号没有发送。")});
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("提示"));
        // No credentials may have crossed the unencrypted connection, and no mail was delivered
        // either.
        QVERIFY(smtp.passwordsSeen.isEmpty());
        QVERIFY(smtp.mails.isEmpty());
    }

    void mail_leavesTheSettingsFileAsTheUserWroteIt()
    {
        if (!certs)
            QSKIP("no TLS here: a login is never sent without it");
        LoopbackSmtp smtp(tlsServer("tovrik"));
        Settings::setText(keys::MailPort, QString::number(smtp.port()));
        // The user's own file, comments and all.
        const QByteArray written
            = "; my mail server\n[feedback]\nsmtpHost=127.0.0.1\nsmtpPort=" + QByteArray::number(smtp.port())
              + "\nmailDomain=mail.example\n" + "recipient=maker@mail.example\ncaFile=" + certs->caFile.toUtf8() + "\n";
        const QString file = Settings::file();
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(written);
        }
        // The state file is expected beside the settings file, in the same folder.
        const QString state = QFileInfo(file).absolutePath() + QStringLiteral("/lanqi-state.ini");
        // The state file must be absent before the window opens, so its presence afterwards shows
        // that this run created it.
        QVERIFY(!QFile::exists(state));

        MailWindow *w = MailWindow::showWindow();
        w->findChild<QPushButton *>(QStringLiteral("Command1(0)"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs->shown.isEmpty(), 15000);
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("提交成功,感谢你的支持!"));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), written); // the built-in password included: never written
        // The installation's identifier went to the state file beside it, private.
        QVERIFY(QFile::exists(state));
        QSettings kept(state, QSettings::IniFormat);
        // The stored identifier must equal installationId(), the same value shown in the subject
        // texts.
        QCOMPARE(kept.value(QStringLiteral("feedback/installationId")).toString(), installationId());
        // Only the owner's read and write bits may be set, with no group or other access.
        QCOMPARE(QFile::permissions(state),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void webForm_startsWithItsTexts()
    {
        WebFormWindow *w = WebFormWindow::showWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("建议与留言"));
        QCOMPARE(w->size(), QSize(503, 420));
        QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("Text1"))->text().isEmpty());
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("Combo1(1)"))->currentIndex(), 0);
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Text4"))->text(), QStringLiteral("可以QQ，或者邮箱哦！"));
        QVERIFY(w->findChild<QPlainTextEdit *>(QStringLiteral("Text3"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("例如一:")));
        // The embedded browser stays hidden; the user works only with the native widgets.
        QVERIFY(!w->browser()->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("Command2"))->click(); // 清空
        QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("Text4"))->text().isEmpty());
        QVERIFY(w->findChild<QPlainTextEdit *>(QStringLiteral("Text3"))->toPlainText().isEmpty());
        // Command3 closes the window, so loaded() turns null.
        w->findChild<QPushButton *>(QStringLiteral("Command3"))->click(); // 返回
        QTRY_VERIFY(!WebFormWindow::loaded());
    }

    // Two messages are sent through the same window. Each round checks the saved request, the
    // result dialog, and that the form page was fetched again for the next message.
    void webForm_submitsAndStartsAFreshForm()
    {
        LoopbackHttp server;
        server.page(QStringLiteral("/feedback.asp"), feedbackPage(Title + Who + Email + Content + Submit));
        server.page(QStringLiteral("/webshow/save.asp"), "<html><body>ok</body></html>");
        Settings::setText(keys::FeedbackPage, server.url(QStringLiteral("/feedback.asp?lx=fb")));
        WebFormWindow *w = openForm(server);
        for (const QString &title : {QStringLiteral("第一条"), QStringLiteral("第二条")}) {
            // The dialogs are cleared each round so the one-message check sees only this round's
            // dialog.
            dialogs->clear();
            // Requests before this index belong to earlier rounds. savedTarget and the reload
            // check look only past it.
            const qsizetype before = server.requests.size();
            fill(w, title, QStringLiteral("a@b.cn"), QStringLiteral("内容\n两行"));
            auto *submit = w->findChild<QPushButton *>(QStringLiteral("Command1"));
            submit->click();
            QVERIFY(!submit->isEnabled());
            // A click starts a 3000 ms result timer and disables the button until the outcome is
            // known.
            QVERIFY(w->resultTimer()->isActive());
            QCOMPARE(w->resultTimer()->interval(), 3000);
            QTRY_VERIFY_WITH_TIMEOUT(submit->isEnabled(), 15000);
            QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("提交成功，感谢你的支持！")});
            QCOMPARE(dialogs->shown.first().title, QStringLiteral("恭喜！"));
            const QString saved = savedTarget(server, before);
            QCOMPARE(field(saved, QStringLiteral("title")), title);
            // "who" is not typed by the user. It is filled from the first subject entry, with the
            // installation identifier and a trailing space.
            QCOMPARE(field(saved, QStringLiteral("who")), QStringLiteral("建议-用户名:") + installationId() + u' ');
            QCOMPARE(field(saved, QStringLiteral("email")), QStringLiteral("a@b.cn"));
            // The textarea submits line breaks as CRLF, so they are turned back into LF before
            // comparing with the text typed.
            QCOMPARE(field(saved, QStringLiteral("nr")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                     QStringLiteral("内容\n两行"));
            // The form is loaded afresh for the next message.
            QTRY_VERIFY(server.targets().mid(before).contains(QStringLiteral("/feedback.asp?lx=fb")));
            // Waiting for the new page to be complete and hold a form keeps the next round's fill
            // from reaching a page still loading.
            waitForForm(w);
        }
    }

    void webForm_submitButtonBeforeEmailSendsWithoutMailAndContent()
    {
        LoopbackHttp server;
        // Here Submit precedes Email and Content. Only title and who are expected with values, and
        // the two later fields come back empty.
        server.page(QStringLiteral("/feedback.asp"), feedbackPage(Title + Who + Submit + Email + Content));
        server.page(QStringLiteral("/webshow/save.asp"), "<html><body>ok</body></html>");
        Settings::setText(keys::FeedbackPage, server.url(QStringLiteral("/feedback.asp?lx=fb")));
        WebFormWindow *w = openForm(server);
        fill(w, QStringLiteral("标题"), QStringLiteral("a@b.cn"), QStringLiteral("内容"));
        w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        // The search starts at 0 because this test has made no earlier save request.
        const QString saved = savedTarget(server, 0);
        QCOMPARE(field(saved, QStringLiteral("title")), QStringLiteral("标题"));
        QVERIFY(!field(saved, QStringLiteral("who")).isEmpty());
        QCOMPARE(field(saved, QStringLiteral("email")), QString());
        QCOMPARE(field(saved, QStringLiteral("nr")), QString());
    }

    // The page has who, email and content fields but no title field.
    void webForm_refusesMissingFieldsAndReportsAFormWithoutTitle()
    {
        LoopbackHttp server;
        server.page(QStringLiteral("/feedback.asp"), feedbackPage(Who + Email + Content + Submit));
        Settings::setText(keys::FeedbackPage, server.url(QStringLiteral("/feedback.asp?lx=fb")));
        WebFormWindow *w = openForm(server);
        auto *submit = w->findChild<QPushButton *>(QStringLiteral("Command1"));
        // First an empty title, then an empty content, each with the mail address filled. Both are
        // stopped before anything is sent.
        fill(w, QString(), QStringLiteral("a@b.cn"), QStringLiteral("内容"));
        submit->click();
        fill(w, QStringLiteral("标题"), QStringLiteral("a@b.cn"), QString());
        submit->click();
        QCOMPARE(dialogs->messages(), QStringList(2, QStringLiteral("带*为必填选项，请填写！")));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("提示！"));
        QVERIFY(submit->isEnabled());
        // A refused click neither disables the button nor starts the result timer.
        QVERIFY(!w->resultTimer()->isActive());

        // The page has no "title": nothing counts as submitted.
        dialogs->clear();
        // With every box filled the click goes through. The page lacks a title field, so the
        // outcome is reported as a failure.
        fill(w, QStringLiteral("标题"), QStringLiteral("a@b.cn"), QStringLiteral("内容"));
        submit->click();
        QTRY_VERIFY_WITH_TIMEOUT(submit->isEnabled(), 15000);
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("提交失败，网络有问题或者服务器有问题！")});
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("提示！"));
    }

private:
    // A mail server that grants STARTTLS with a certificate the test's
    // authority issued, and takes one account with the built-in password.
    LoopbackSmtp::Options tlsServer(const QByteArray &account) const
    {
        // certs is dereferenced without a check, so the caller must have skipped when certs is
        // empty. Every caller checks certs first.
        LoopbackSmtp::Options o{account, Password};
        o.offerStartTls = true;
        o.certificateFile = certs->certificateFile;
        o.keyFile = certs->keyFile;
        return o;
    }

    WebFormWindow *openForm(LoopbackHttp &server)
    {
        WebFormWindow *w = WebFormWindow::showWindow();
        // The wait is wrapped in a lambda because QTRY_VERIFY returns without a value on failure,
        // which cannot appear directly in a function returning a pointer. On failure openForm
        // still goes on to waitForForm. The long timeout covers web engine start-up.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(server.targets().contains(QStringLiteral("/feedback.asp?lx=fb")), 60000); }();
        waitForForm(w);
        return w;
    }
    void waitForForm(WebFormWindow *w)
    {
        // This polls the page through JavaScript until it has finished loading and holds at least
        // one form.
        QTRY_VERIFY_WITH_TIMEOUT(test::evaluate(w->browser(), QStringLiteral("document.readyState === 'complete' && "
                                                                             "!!document.forms[0]"))
                                     .toBool(),
                                 60000);
    }
    // The three boxes are the title (Text1), the contact (Text4) and the content (Text3). An empty
    // string leaves a box empty for the required-field checks.
    void fill(WebFormWindow *w, const QString &title, const QString &mail, const QString &content)
    {
        w->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(title);
        w->findChild<QLineEdit *>(QStringLiteral("Text4"))->setText(mail);
        w->findChild<QPlainTextEdit *>(QStringLiteral("Text3"))->setPlainText(content);
    }
    // Returns the first recorded request at index from or later whose target starts with the save
    // path.
    QString savedTarget(LoopbackHttp &server, qsizetype from)
    {
        auto find = [&] {
            for (qsizetype i = from; i < server.requests.size(); ++i)
                if (server.requests.at(i).target.startsWith(QLatin1String("/webshow/save.asp")))
                    return server.requests.at(i).target;
            return QString();
        };
        // An empty target tells the caller that nothing was saved in time.
        (void)QTest::qWaitFor([&] { return !find().isEmpty(); }, 15000);
        return find();
    }

    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<test::ScriptedDialogs> dialogs;
    // The directory lives as long as the test object, so the certificate files stay on disk for
    // every test function.
    QTemporaryDir certDir;
    // Empty when the build has no TLS support, which initTestCase decides once.
    std::optional<TestCertificates> certs;
};

LANQI_TEST_CLASS(FeedbackTest, lanqi::test::TestApp::WidgetsKeptOpen)

#include "feedback_test.moc"
