// 其他模块: the shop sign's holders and link, the fixed background's options
// and link check, the marquee's number boxes, options and colours, and the
// previews without the shop page around them.
#include "app/mainwindow.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "modules/other/otherkeys.h"
#include "support/forms.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace lanqi;

namespace { } // namespace

// Each test gets a freshly opened main window from the fixture in init and has it closed in
// cleanup, so boxes, buttons and queued dialog answers set by one test do not reach the next.
class OtherTabTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        openWindow();
        // Puts the outer tab widget on index 9 before each test, so every test starts from the
        // same shown tab.
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(9);
    }
    void cleanup() { closeWindow(); }

    // The three inner tabs are identified by their captions, so this checks both their count and
    // their order: shop sign, fixed background, then marquee.
    void tabs_holdTheThreeModulesInOrder()
    {
        auto *inner = window->findChild<QTabWidget *>(QStringLiteral("SSTab16"));
        QVERIFY(inner);
        QCOMPARE(inner->count(), 3);
        QCOMPARE(inner->tabText(0), QStringLiteral("店招生成"));
        QCOMPARE(inner->tabText(1), QStringLiteral("固定背景"));
        QCOMPARE(inner->tabText(2), QStringLiteral("文字滚动"));
    }

    // ---- 店招生成

    void shopSign_holdersFollowTheirBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("held");
        const QString favourite = QStringLiteral("Text18(80)"), wangwang = QStringLiteral("RichTextBox13(10)");
        QTest::newRow("domain with its id")
            << QStringLiteral("RichTextBox13(12)") << QStringLiteral("http://shop36120815.taobao.com/") << favourite
            << QStringLiteral("36120815");
        QTest::newRow("no digits") << QStringLiteral("RichTextBox13(12)") << QStringLiteral("我的小店") << favourite
                                   << QString();
        QTest::newRow("ascii name") << QStringLiteral("RichTextBox13(8)") << QStringLiteral("tb_shop-01") << wangwang
                                    << QStringLiteral("tb_shop-01");
        QTest::newRow("chinese name") << QStringLiteral("RichTextBox13(8)") << QStringLiteral("岫云斋") << wangwang
                                      << QStringLiteral("%E5%B2%AB%E4%BA%91%E6%96%8B");
    }
    void shopSign_holdersFollowTheirBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, holder);
        QFETCH(QString, held);
        ModulePage *page = window->modulePage(QStringLiteral("shopsign"));
        page->findChild<QLineEdit *>(box)->setText(typed);
        // The holder is read right after setText with no button pressed, so it must update on the
        // box's change alone.
        QCOMPARE(page->text(holder), held);
        const QString code = generateCode(page->module(), page->values()).text;
        // The favourite id fills three query parameters (id, itemid and sellerid), and the
        // separators appear as "&amp;" because the generated code is HTML-escaped.
        if (holder == QLatin1String("Text18(80)")) {
            QVERIFY(
                code.contains(QStringLiteral("?id=%1&amp;itemid=%1&amp;itemtype=0&amp;sellerid=%1&amp;").arg(held)));
        } else {
            QVERIFY(code.contains(QStringLiteral("touid=%1&amp;").arg(held)));
        }
    }

    void shopSign_defaultsPreviewAndGenerate()
    {
        ModulePage *page = window->modulePage(QStringLiteral("shopsign"));
        // These are the page's default shop id and banner background, which the generated code
        // below must carry.
        QCOMPARE(page->text(QStringLiteral("Text18(80)")), QStringLiteral("58214093"));
        QCOMPARE(page->text(QStringLiteral("RichTextBox13(6)")), QStringLiteral("#F2F1DD"));

        // Previewing writes yl.htm into the sandbox work folder, shows the Form3 preview window
        // and starts the window's cleanup timer, all without any message box.
        button(QStringLiteral("Command36(0)"))->click();
        // The banner alone: no shop page around it.
        const QString file = readWorkFile(QStringLiteral("yl.htm"));
        const QString code = generateCode(page->module(), page->values()).text;
        // The file is read back as GB18030 and must equal the generated code wrapped by
        // declaredPage, followed by one CRLF.
        QCOMPARE(file, declaredPage(code) + QStringLiteral("\r\n"));
        QVERIFY(!file.contains(QStringLiteral("g_config")));
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3)->isVisible());
        QVERIFY(window->cleanupTimer()->isActive());
        QVERIFY(dialogs->messages().isEmpty());

        // Copy stays disabled until code has been generated, so generating is checked before
        // copying.
        QVERIFY(!button(QStringLiteral("Command36(2)"))->isEnabled());
        button(QStringLiteral("Command36(1)"))->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功生成网页代码"));
        // This module's code box is RichTextBox13(9), and after generating it holds exactly the
        // engine's code for the page's values.
        QCOMPARE(page->codeBox()->objectName(), QStringLiteral("RichTextBox13(9)"));
        QCOMPARE(page->codeBox()->toPlainText(), code);
        QVERIFY(code.contains(QStringLiteral("background:#F2F1DD;")));
        // The default id 58214093 ends up in the search form's action address.
        QVERIFY(code.contains(QStringLiteral("action=\"https://shop58214093.taobao.com//search.htm?&amp;")));
        QVERIFY(!code.contains(u'[')); // every placeholder filled
        // Copying puts the same code on the clipboard and reports it with its own message.
        button(QStringLiteral("Command36(2)"))->click();
        QCOMPARE(QApplication::clipboard()->text(), code);
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));
    }

    void shopSign_backgroundPickAndSellerCentre()
    {
        ModulePage *page = window->modulePage(QStringLiteral("shopsign"));
        // Queues the answer for the scripted colour dialog; a pick of 255 is shown in the box as
        // #FF0000.
        dialogs->colours.push_back(255);
        Q_EMIT page->findChild<Swatch *>(QStringLiteral("Label34(111)"))->clicked();
        QCOMPARE(page->text(QStringLiteral("RichTextBox13(6)")), QStringLiteral("#FF0000"));
        QVERIFY(!QFile::exists(sandbox->workFile(QStringLiteral("yl.htm")))); // a pick previews nothing

        // The seller-centre button opens whatever address is stored under keys::SellerCentre. The
        // recorder captures opened URLs, so the test can check that exactly one was opened and
        // that it is the stored address unchanged.
        Settings::setText(keys::SellerCentre, QStringLiteral("https://127.0.0.1:9/seller?token=t"));
        test::UrlRecorder recorder;
        button(QStringLiteral("Command36(3)"))->click();
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:9/seller?token=t"))});
    }

    // ---- 固定背景

    void fixedBackground_optionsFillTheRule_data()
    {
        QTest::addColumn<bool>("centre");
        QTest::addColumn<bool>("tile");
        QTest::addColumn<QString>("rule");
        // With neither option chosen the rule uses no-repeat and top; choosing centre and tile
        // turns these into repeat and center. background-attachment stays fixed in both rows.
        QTest::newRow("defaults") << false << false
                                  << QStringLiteral(
                                         "body{background-image:url(http://img.example/bg.jpg);background-repeat:"
                                         "no-repeat;background-position:top;background-attachment:fixed;}");
        QTest::newRow("centred and tiled")
            << true << true
            << QStringLiteral("body{background-image:url(http://img.example/bg.jpg);background-repeat:repeat;"
                              "background-position:center;background-attachment:fixed;}");
    }
    void fixedBackground_optionsFillTheRule()
    {
        QFETCH(bool, centre);
        QFETCH(bool, tile);
        QFETCH(QString, rule);
        ModulePage *page = window->modulePage(QStringLiteral("fixedbg"));
        // Option5(0) starts checked, so clicking Option5(1) is what moves the position to center.
        QVERIFY(window->findChild<QRadioButton *>(QStringLiteral("Option5(0)"))->isChecked());
        page->setText(QStringLiteral("RichTextBox13(0)"), QStringLiteral("http://img.example/bg.jpg"));
        if (centre)
            window->findChild<QRadioButton *>(QStringLiteral("Option5(1)"))->click();
        if (tile)
            window->findChild<QCheckBox *>(QStringLiteral("Check1"))->click();
        // Command35(0) generates the rule and reports it under the title "恭喜"; Command35(1) then
        // copies the same text.
        button(QStringLiteral("Command35(0)"))->click();
        QCOMPARE(page->codeBox()->toPlainText(), rule);
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功生成模块代码"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        button(QStringLiteral("Command35(1)"))->click();
        QCOMPARE(QApplication::clipboard()->text(), rule);
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制模块代码"));
    }

    void fixedBackground_refusesAnAddressWithoutLink()
    {
        ModulePage *page = window->modulePage(QStringLiteral("fixedbg"));
        // The address box starts with prompt text rather than a link, so generating at once must
        // be refused.
        QCOMPARE(page->text(QStringLiteral("RichTextBox13(0)")), QStringLiteral("请输入图片地址"));
        button(QStringLiteral("Command35(0)"))->click();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("请检查你输入的图片链接格式是否正确！")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        // A refused address leaves the code box empty, and copy stays disabled.
        QCOMPARE(page->codeBox()->toPlainText(), QString());
        QVERIFY(!button(QStringLiteral("Command35(1)"))->isEnabled());
    }

    // ---- 文字滚动

    void marquee_numberBoxesCleanUpWhileTyping_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // Each row types into one marquee number box and gives the text the box must end with.
        // Speed keeps to 1..100: in "12a5" the letter is dropped, and the resulting 125 is cut to
        // 100, while 0 is raised to 1. Width keeps to 1..950, and an emptied box becomes 1. Height
        // has no upper bound in these rows, so 1200 stays.
        QTest::newRow("speed 12a5") << QStringLiteral("Text18(74)") << QStringLiteral("12a5") << QStringLiteral("100");
        QTest::newRow("speed 100") << QStringLiteral("Text18(74)") << QStringLiteral("100") << QStringLiteral("100");
        QTest::newRow("speed 0") << QStringLiteral("Text18(74)") << QStringLiteral("0") << QStringLiteral("1");
        QTest::newRow("width cleared") << QStringLiteral("Text18(75)") << QString() << QStringLiteral("1");
        QTest::newRow("width 1200") << QStringLiteral("Text18(75)") << QStringLiteral("1200") << QStringLiteral("950");
        QTest::newRow("width 950") << QStringLiteral("Text18(75)") << QStringLiteral("950") << QStringLiteral("950");
        QTest::newRow("height unbounded")
            << QStringLiteral("Text18(76)") << QStringLiteral("1200") << QStringLiteral("1200");
    }
    void marquee_numberBoxesCleanUpWhileTyping()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        ModulePage *page = window->modulePage(QStringLiteral("marquee"));
        auto *edit = page->findChild<QLineEdit *>(box);
        edit->selectAll(); // the first key typed replaces the whole text
        // An empty row is typed as a Delete on the selected text, which empties the box.
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), result);
        // After the cleanup the cursor must sit at the end of the resulting text.
        QCOMPARE(edit->cursorPosition(), int(result.size()));
        // Values from the command line or elsewhere go the same way.
        Values v = defaultValues(page->module());
        test::typeIn(page->module(), v, box, typed);
        QCOMPARE(v.value(box), result);
    }

    void marquee_optionsStartUnchosenAndFillTheirAttributes()
    {
        ModulePage *page = window->modulePage(QStringLiteral("marquee"));
        // Neither the direction options nor the behaviour options start checked, so the generated
        // code at first carries an empty direction attribute.
        for (int i : {0, 1, 2, 3, 5, 6, 7})
            QVERIFY2(!option(i)->isChecked(), qPrintable(option(i)->text()));
        QVERIFY(generateCode(page->module(), page->values()).text.contains(QStringLiteral("direction=\"\"")));

        option(2)->click(); // 上(U)
        option(5)->click(); // 交替(A)
        // Command2(1) generates the code. Apart from direction "up" and behavior "alternate",
        // every value in the expected tag is a page default.
        button(QStringLiteral("Command2(1)"))->click();
        const QString code = page->codeBox()->toPlainText();
        QCOMPARE(code, QStringLiteral("<marquee style=\"width: 200; color: #000000; font-size: 16px; margin-left: 0px; "
                                      "height:10\" scrollAmount=\"1\" direction=\"up\" scrolldelay=\"0\" bgcolor=\"\" "
                                      "behavior=\"alternate\">文本公告，岫云斋！</marquee>"));
        // Option 6 writes "slide" into the behaviour box Text18(81), and option 7 empties it.
        option(6)->click();
        QCOMPARE(page->text(QStringLiteral("Text18(81)")), QStringLiteral("slide"));
        option(7)->click();
        QCOMPARE(page->text(QStringLiteral("Text18(81)")), QString());
    }

    void marquee_whiteBackgroundMeansNone()
    {
        ModulePage *page = window->modulePage(QStringLiteral("marquee"));
        // Queues one colour answer and then clicks the given swatch, so each pick consumes exactly
        // one queued colour.
        auto pick = [&](const QString &swatch, qint32 colour) {
            dialogs->colours.push_back(colour);
            Q_EMIT page->findChild<Swatch *>(swatch)->clicked();
        };
        pick(QStringLiteral("Label34(103)"), 65280);
        QCOMPARE(page->text(QStringLiteral("Text18(79)")), QStringLiteral("#00FF00"));
        // Picking white, 16777215, empties the background box instead of writing #FFFFFF, which is
        // why bgcolor stays empty in the preview.
        pick(QStringLiteral("Label34(103)"), 16777215);
        QCOMPARE(page->text(QStringLiteral("Text18(79)")), QString());
        pick(QStringLiteral("Label34(101)"), 255);
        QCOMPARE(page->text(QStringLiteral("Text18(78)")), QStringLiteral("#FF0000"));
        // The font-size combo's text feeds the style, so choosing 20 shows up as "font-size:
        // 20px".
        page->findChild<QComboBox *>(QStringLiteral("Combo7(3)"))->setCurrentText(QStringLiteral("20"));

        // Command2(0) previews the marquee alone: declaredPage wraps the tag with no shop page,
        // and the Form3 preview is shown.
        button(QStringLiteral("Command2(0)"))->click();
        const QString file = readWorkFile(QStringLiteral("yl.htm"));
        QVERIFY(file.startsWith(
            declaredPage(QStringLiteral("<marquee style=\"width: 200; color: #FF0000; font-size: 20px;"))));
        QVERIFY(file.contains(QStringLiteral("bgcolor=\"\"")));
        QVERIFY(!file.contains(QStringLiteral("g_config"))); // no shop page around it
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3)->isVisible());
    }

private:
    // Both helpers look the widget up by object name across the whole window and return null if no
    // widget has that name.
    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
    QRadioButton *option(int i) const
    {
        return window->findChild<QRadioButton *>(QStringLiteral("Option6(%1)").arg(i));
    }
    QString readWorkFile(const QString &name) const
    {
        QFile f(sandbox->workFile(name));
        // Work files are decoded as GB18030. A file that cannot be opened reads as an empty
        // string, so a missing preview fails the comparison instead of the read.
        return f.open(QIODevice::ReadOnly) ? decodeGb18030(f.readAll()) : QString();
    }
};

// Provides main() for this widget test class.
LANQI_WIDGET_TEST_MAIN(OtherTabTest)

#include "othertab_test.moc"
