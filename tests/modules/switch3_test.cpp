// 3图切换 through the main window: opening it from the select page, generate and
// copy, the data file both ways, and the generated block in a real browser.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace lanqi;

namespace {

// Object name of one box in the Text14 array, e.g. box(33) gives "Text14(33)".
QString box(int i) { return QStringLiteral("Text14(%1)").arg(i); }

// Decodes in one pass. hasError() becomes true if any byte sequence was not valid GB18030, so *ok
// tells whether the whole input is GB18030, while the decoded text is returned either way. ok must
// not be null.
QString decodeGb18030Strictly(const QByteArray &bytes, bool *ok)
{
    QStringDecoder decoder("GB18030");
    const QString text = decoder(bytes);
    *ok = !decoder.hasError();
    return text;
}

} // namespace

// The fixture supplies window, sandbox and the dialog script. Each slot opens a fresh main window
// in init, finds the switch3 page there and closes the window in cleanup.
class Switch3Test : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        openWindow();
        page = window->modulePage(QStringLiteral("switch3"));
        // If the window has no switch3 page, the QVERIFY in init fails the slot before its body
        // runs.
        QVERIFY(page);
    }
    void cleanup() { closeWindow(); }

    void selectPage_previewsTheModuleInForm3()
    {
        openFromSelectPage();
        // Choosing the entry flips SSTab3 to its second page and loads and shows the Form3 preview
        // window.
        QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("SSTab3"))->currentIndex(), 1);
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(form3);
        QCOMPARE(form3->objectName(), QStringLiteral("Form3"));
        QVERIFY(form3->isVisible());

        // The preview is written to yl.htm in the work folder. It is read back as raw bytes so
        // that the encoding itself is checked.
        QFile file(sandbox->workFile(QStringLiteral("yl.htm")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool ok = false;
        const QString text = decodeGb18030Strictly(file.readAll(), &ok);
        QVERIFY(ok);
        QVERIFY(!text.contains(QStringLiteral("你好")));
        QVERIFY(text.contains(QStringLiteral("岫云斋"))); // the skeleton, read back as GB18030
        QVERIFY(text.contains(QStringLiteral("<div class=\"layout grid-m0\">")));
        // The first field's default value appears while the first picture placeholder does not, so
        // the defaults were substituted.
        QVERIFY(text.contains(page->text(box(0))));
        QVERIFY(!text.contains(QStringLiteral("图片1A")));
        // The file ends with CR LF, and after a preview the window's cleanup timer is running.
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        QVERIFY(window->cleanupTimer()->isActive());
        // A preview alone does not enable copy, button 2.
        QVERIFY(!button(2)->isEnabled());
    }

    void generateThenCopy_putsTheCodeOnTheClipboard()
    {
        QVERIFY(!button(2)->isEnabled());
        button(1)->click();
        const QString code = codeBox()->toPlainText();
        // The page's output equals generateCode on the module's defaults, so the generate button
        // adds nothing of its own.
        QCOMPARE(code, generateCode(page->module(), defaultValues(page->module())).text);
        QVERIFY(code.contains(QStringLiteral("background: #000000;")));
        QCOMPARE(code.count(QStringLiteral("background-color: #FFFFFF")), 8);
        // A generation is followed by exactly one dialog, the success notice. After it, copy is
        // enabled.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.at(0).text, QStringLiteral("成功生成网页代码"));
        QCOMPARE(dialogs->shown.at(0).title, QStringLiteral("恭喜"));
        QVERIFY(button(2)->isEnabled());

        // The user's own edits in the code box are what gets copied.
        codeBox()->setPlainText(code + QStringLiteral("<!-- 改过 -->"));
        button(2)->click();
        // The clipboard receives the code box as edited, not the last generated code.
        QCOMPARE(QApplication::clipboard()->text(), code + QStringLiteral("<!-- 改过 -->"));
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
    }

    void exportThenImport_restoresEveryField()
    {
        openFromSelectPage();
        // The values carry a multibyte character and URL punctuation, so the file round trip is
        // checked for both.
        for (int i = 0; i < 32; ++i)
            page->setText(box(i), QStringLiteral("值%1 http://a/?b=%1").arg(i));
        dialogs->colours.push_back(255); // pure red, as the chooser numbers it
        // The scripted chooser answers 255. Clicking swatch 18 stores that number in box 32 and
        // its hex form in box 33. Red is the low byte, so 255 gives "#FF0000".
        QTest::mouseClick(swatch(18), Qt::LeftButton);
        QCOMPARE(page->text(box(32)), QStringLiteral("255"));
        QCOMPARE(page->text(box(33)), QStringLiteral("#FF0000"));
        const Values before = page->values();

        const QString path = sandbox->path(QStringLiteral("switch3.clc"));
        dialogs->files.push_back(path);
        button(4)->click();
        // Here button 4 exports, and the chosen path is echoed in the 路径1 line edit.
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("路径1"))->text(), path);
        const auto lines = readDataFile(path);
        QVERIFY(lines);
        QCOMPARE(lines->size(), 34);
        QCOMPARE(lines->at(32), QStringLiteral("255"));
        QCOMPARE(lines->at(33), QStringLiteral("16777215"));

        for (int i = 0; i < 32; ++i)
            page->setText(box(i), QString());
        // Box 33 follows box 32: setting 0 turns it to "#000000", so the import below has to
        // rewrite both.
        page->setText(box(32), QStringLiteral("0"));
        QCOMPARE(page->text(box(33)), QStringLiteral("#000000"));

        dialogs->files.push_back(path);
        button(3)->click();
        // Button 3 imports, and its path shows in the 路径 line edit.
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("路径"))->text(), path);
        for (int i = 0; i < 36; ++i)
            QCOMPARE(page->text(box(i)), before.value(box(i)));
        QVERIFY(swatch(18)->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
        QVERIFY(dialogs->messages().isEmpty());

        // Both file dialogs were shown over a disabled main window, which is
        // usable again afterwards.
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>({false, false}));
        QVERIFY(window->isEnabled());
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        auto lines = [](int n, const QByteArray &line33 = "0") {
            QByteArray out;
            for (int k = 1; k <= n; ++k)
                out += (k == 33 ? line33 : "line" + QByteArray::number(k)) + "\r\n";
            return out;
        };
        // 33 and 35 lines are refused. A trailing empty line counts as a 35th line, while a
        // missing final CR LF still reads as 34 lines.
        QTest::newRow("33 lines") << lines(33) << false;
        QTest::newRow("35 lines") << lines(35) << false;
        QTest::newRow("a blank line before the last CR LF") << lines(34) + "\r\n" << false;
        QTest::newRow("line 33 is red") << lines(34, "255") << true;
        QTest::newRow("last line without CR LF") << lines(34, "255").chopped(2) << true;
    }
    void import()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        const QString path = sandbox->path(QStringLiteral("in.clc"));
        QVERIFY(lanqi::test::writeBytes(path, content));
        const Values before = page->values();

        dialogs->files.push_back(path);
        button(3)->click();

        if (!accepted) {
            QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非3图切换数据或数据已损坏！")});
            QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
            QCOMPARE(page->values(), before);
        } else {
            QVERIFY(dialogs->messages().isEmpty());
            QCOMPARE(page->text(box(0)), QStringLiteral("line1"));
            QCOMPARE(page->text(box(31)), QStringLiteral("line32"));
            QCOMPARE(page->text(box(32)), QStringLiteral("255"));
            QCOMPARE(page->text(box(33)), QStringLiteral("#FF0000"));
            QVERIFY(swatch(18)->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
            QCOMPARE(page->text(box(34)), QStringLiteral("line34"));
        }
        // The main window is usable again after the dialog, whether the import was accepted or
        // refused.
        QVERIFY(window->isEnabled());
    }

    void valueHoldingALaterPlaceholder_isChangedByThatStep()
    {
        const Module &m = *findModule(QStringLiteral("switch3"));
        Values v = defaultValues(m);
        // Box 3's link holds the placeholder 地址2, which box 7 fills. Box 3 is substituted first,
        // so the later step also rewrites the text it inserted, giving ".../SECOND/x".
        test::typeIn(m, v, box(3), QStringLiteral("http://shop.example/地址2/x"));
        test::typeIn(m, v, box(7), QStringLiteral("SECOND"));
        const QString code = generateCode(m, v).text;
        QVERIFY(code.contains(QStringLiteral("http://shop.example/SECOND/x")));
        // No 地址 placeholder of any number is left.
        QVERIFY(!code.contains(QStringLiteral("地址")));
    }

    void template_placeholderCounts()
    {
        // For each of the 8 slides, the template holds each of the picture placeholders A, B and C
        // four times and the address placeholder three times. 背景颜色 appears once and 小横条颜色 eight
        // times.
        const QString t = templateText(*findModule(QStringLiteral("switch3")));
        for (int n = 1; n <= 8; ++n) {
            for (QChar c : {u'A', u'B', u'C'})
                QCOMPARE(t.count(QStringLiteral("图片%1%2").arg(n).arg(c)), 4);
            QCOMPARE(t.count(QStringLiteral("地址%1").arg(n)), 3);
        }
        QCOMPARE(t.count(QStringLiteral("背景颜色")), 1);
        QCOMPARE(t.count(QStringLiteral("小横条颜色")), 8);
    }

    void browser_showsEightSlidesOfThreePictures()
    {
        const Module &m = *findModule(QStringLiteral("switch3"));
        const QString path = sandbox->path(QStringLiteral("page.htm"));
        // The preview page is written to a file and loaded in a real browser view. waitForLoad
        // must succeed before any script is run.
        QVERIFY(writeTextFile(path, previewPage(m, defaultValues(m)).text));
        QWebEngineView view;
        view.resize(1000, 800);
        view.load(QUrl::fromLocalFile(path));
        QVERIFY(test::waitForLoad(&view));
        // For every .J_TWidget the script reports its data-widget-type, its content item count and
        // its nav item count. Eight "Slide:3/3" entries joined by spaces mean eight sliders, each
        // with three pictures and three nav items.
        const QString perSlide = QStringLiteral(
            "Array.from(document.querySelectorAll('.J_TWidget')).map(function (w) {"
            " return w.getAttribute('data-widget-type') + ':' + w.querySelectorAll('.content li').length"
            " + '/' + w.querySelectorAll('.nav li').length; }).join(' ')");
        QCOMPARE(test::evaluate(&view, perSlide).toString(), QStringList(8, QStringLiteral("Slide:3/3")).join(u' '));
    }

private:
    void openFromSelectPage()
    {
        // The switch3 entry, Command15(1), sits on page 7 of SSTab1 and must be visible there
        // before it is clicked.
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(7);
        auto *entry = window->findChild<QPushButton *>(QStringLiteral("Command15(1)"));
        QVERIFY(entry && entry->isVisible());
        entry->click();
    }
    // Command16 is this page's button array. The slots use 1 to generate, 2 to copy, 3 to import
    // and 4 to export.
    QPushButton *button(int i) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command16(%1)").arg(i));
    }
    // RichTextBox2(2) is the box that generated code is written into and copied from.
    QPlainTextEdit *codeBox() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox2(2)")); }
    // Label30 swatches. Clicking swatch 18 sets boxes 32 and 33.
    QLabel *swatch(int i) const { return window->findChild<QLabel *>(QStringLiteral("Label30(%1)").arg(i)); }

    // Looked up from the window in init and never deleted by this class.
    ModulePage *page = nullptr;
};

LANQI_WIDGET_TEST_MAIN(Switch3Test)

#include "switch3_test.moc"
