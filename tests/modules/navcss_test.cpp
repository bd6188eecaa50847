// 导航CSS生成: the style sheet and the mock bar from the eighteen colours, the
// substitution order, the preview on the tab, the data file both ways and its
// refusals, and a pick recolouring the bar in a real browser.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace lanqi;

namespace {

// Slot i's decimal box holds a colour as a number; in every pick and import traced here its low
// byte is red. 1193046 is 0x123456 and shows as #563412, 255 shows as #FF0000, and 65280 shows as
// #00FF00.
QString decimalBox(int i) { return QStringLiteral("导航颜色值11(%1)").arg(i); }
// The same slot's colour in hex text form, which the form fills in after a change to
// decimalBox(i), as the typeIn check in oneSlot_changesOnlyItsRules shows.
QString hexBox(int i) { return QStringLiteral("导航颜色值1(%1)").arg(i); }

// Dereferences the lookup without a check, so a registry without "navcss" would crash every test
// here rather than fail it.
const Module &navcss() { return *findModule(QStringLiteral("navcss")); }

// The eighteen lines a data file holds for the default form, one decimal colour per slot in slot
// order; the refusal tests build their bad files by trimming, extending or spoiling this list.
const QStringList defaultLines
    = {QStringLiteral("12503706"), QStringLiteral("16777215"), QStringLiteral("16777215"), QStringLiteral("12503706"),
       QStringLiteral("10066927"), QStringLiteral("10066927"), QStringLiteral("16777215"), QStringLiteral("10066927"),
       QStringLiteral("16777215"), QStringLiteral("12503706"), QStringLiteral("16777215"), QStringLiteral("16777215"),
       QStringLiteral("16777215"), QStringLiteral("10066927"), QStringLiteral("12503706"), QStringLiteral("16777215"),
       QStringLiteral("16777215"), QStringLiteral("10066927")};

// The numbers (1-based) of the lines that differ.
QList<int> changedLines(const QString &a, const QString &b)
{
    // Splitting on LF alone still works on CR LF text: both sides keep the same trailing CR, so
    // only real differences count.
    const QStringList x = a.split(QStringLiteral("\n")), y = b.split(QStringLiteral("\n"));
    QList<int> out;
    // Runs to the longer list; value(i) gives an empty string past the end, so extra lines on
    // either side are reported as changed.
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            out << int(i + 1);
    return out;
}

} // namespace

// Each test gets a fresh main window from the fixture, with its sandbox for files and scripted
// dialogs for answers.
class NavCssTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void styleSheet_withTheDefaultColours()
    {
        // Builds the style sheet straight from the engine with no page, so the text depends only
        // on the module and its default values.
        const QString css = generateCode(navcss(), defaultValues(navcss())).text;
        const QStringList lines = css.split(QStringLiteral("\r\n"));
        // Splitting text that ends in CR LF leaves an empty last part, so 28 rules give 29 parts;
        // the next check pins that empty tail.
        QCOMPARE(lines.size(), 29); // 28 rules, each ended by CR LF
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(lines.at(0),
                 QStringLiteral(".skin-box-bd{background:#9ACABE;}/*页头背景颜色设置成#9ACABE可以做成宽屏的导航*/"));
        QCOMPARE(lines.at(2),
                 QStringLiteral(".skin-box-bd .menu-list .link{background: none repeat scroll 0 0 #9ACABE;}"));
        QCOMPARE(lines.at(4), QStringLiteral(".skin-box-bd .menu-list .menu .link{background:#9ACABE;border:none;"
                                             "border-right:1px solid #ffffff;}"));
        QCOMPARE(lines.at(8), QStringLiteral(".all-cats  .link .title:hover{color:#ffffff}"));
        QCOMPARE(lines.at(27), QStringLiteral(".snd-pop-inner .fst-cat-bd .snd-cat-name:hover{color:#EF9B99;"
                                              "background-color:#ffffff;}"));
        // Longer words go first: no word and no stray "鼠标移至" is left in
        // either template.
        const QString page = previewPage(navcss(), defaultValues(navcss())).text;
        // Both templates are checked: the substitution fills longer placeholder words first, so a
        // shorter word that is part of a longer one cannot leave half of it behind.
        for (const QString &text : {css, page}) {
            QVERIFY(!text.contains(QStringLiteral("鼠标移至")));
            QVERIFY(!text.contains(QStringLiteral("下拉菜单")));
            QVERIFY(!text.contains(QStringLiteral("导航背景颜色")));
        }
    }

    // Each row gives a slot, the 1-based style sheet lines that slot alone may change, and the
    // start of the one preview rule it must change. Slot 0, the bar background, reaches rules 1 to
    // 5.
    void oneSlot_changesOnlyItsRules_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("cssRules");
        QTest::addColumn<QString>("previewRule");
        QTest::newRow("bar background") << 0 << QList<int>{1, 2, 3, 4, 5} << QStringLiteral(".css_top_one{");
        QTest::newRow("separator") << 2 << QList<int>{5} << QStringLiteral(".css_top_one_manu li{");
        QTest::newRow("bar mouse-over background")
            << 3 << QList<int>{10, 13} << QStringLiteral(".css_top_one_manu li:hover{");
        QTest::newRow("first-level top border") << 11 << QList<int>{17} << QStringLiteral(".css_top_two li{");
        QTest::newRow("second-level mouse-over text")
            << 17 << QList<int>{28} << QStringLiteral(".css_top_thr li:hover{");
    }
    void oneSlot_changesOnlyItsRules()
    {
        QFETCH(int, slot);
        QFETCH(QList<int>, cssRules);
        QFETCH(QString, previewRule);
        const Values before = defaultValues(navcss());
        Values after = before;
        // One value typed into the decimal box must also rewrite the hex box; the next line checks
        // that before any code is generated.
        test::typeIn(navcss(), after, decimalBox(slot), QStringLiteral("1193046")); // #563412
        QCOMPARE(after.value(hexBox(slot)), QStringLiteral("#563412"));

        const QString css = generateCode(navcss(), after).text;
        // Compares against the default sheet, so a colour that leaked into a rule of another slot
        // fails here as an extra line number.
        QCOMPARE(changedLines(generateCode(navcss(), before).text, css), cssRules);
        for (int rule : cssRules)
            QVERIFY(css.split(QStringLiteral("\r\n")).at(rule - 1).contains(QStringLiteral("#563412")));

        const QString page = previewPage(navcss(), after).text;
        const QList<int> changed = changedLines(previewPage(navcss(), before).text, page);
        // In the preview page, exactly one line may move, and it must be the rule named in the
        // data row.
        QCOMPARE(changed.size(), 1);
        const QString line = page.split(u'\n').at(changed.first() - 1);
        QVERIFY2(line.startsWith(previewRule) && line.contains(QStringLiteral("#563412")), qPrintable(line));
    }

    void dataFile_roundTripAndRefusals()
    {
        const Module &m = navcss();
        QCOMPARE(exportLines(m, defaultValues(m)), defaultLines);

        Values picked = defaultValues(m);
        // 65793 is 0x010101, so every slot gets equal bytes: i = 2 gives 131586, 0x020202.
        // Eighteen distinct values make a swapped line show up after the round trip.
        for (int i = 0; i < 18; ++i)
            test::typeIn(m, picked, decimalBox(i), QString::number(i * 65793)); // greys
        const QString path = sandbox->path(QStringLiteral("nav.clc"));
        QVERIFY(writeDataFile(path, exportLines(m, picked)));
        Values read = defaultValues(m);
        QCOMPARE(test::importInto(m, read, path), ImportStatus::Ok);
        QCOMPARE(read, picked);

        QStringList notANumber = defaultLines;
        notANumber[9] = QStringLiteral("红色");
        for (const QStringList &lines :
             {defaultLines.mid(1), defaultLines + QStringList{QStringLiteral("0")}, notANumber}) {
            QVERIFY(writeDataFile(path, lines));
            Values kept = picked;
            QCOMPARE(test::importInto(m, kept, path), ImportStatus::Refused);
            QCOMPARE(kept, picked);
        }
    }

    void startUp_showsTheDefaultPageOnTheTab()
    {
        // The scratch page is written some time after the window shows, hence the QTRY wait before
        // reading it.
        const QString scratch = sandbox->workFile(QStringLiteral("372810469.htm"));
        QTRY_VERIFY(QFile::exists(scratch)); // written once the window shows
        QFile f(scratch);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is stored as GB18030 bytes, which matches the gb2312 charset the page declares.
        const QString written = decodeGb18030(f.readAll());

        tabs()->setCurrentIndex(2);
        ModulePage *page = window->modulePage(QStringLiteral("navcss"));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        // The file holds exactly the preview text box plus one CR LF, so the browser shows what
        // the box holds.
        QCOMPARE(written, page->text(QStringLiteral("预览修代码自")) + QStringLiteral("\r\n"));
        QCOMPARE(page->browser()->objectName(), QStringLiteral("WebBrowser3"));
        QTRY_COMPARE(page->browser()->url(), QUrl::fromLocalFile(scratch));
        QVERIFY(written.contains(QStringLiteral("charset=gb2312")));
        QVERIFY(written.contains(QStringLiteral(".css_top_one{height:30px;background-color:#9ACABE;")));

        // The captions as the tab shows them, and the white boxes as stored.
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label22(3)"))->text(),
                 QStringLiteral("鼠标移至,导航背景颜色："));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label22(17)"))->text(),
                 QStringLiteral(" 鼠标移至,二级下拉菜单文字颜色："));
        QCOMPARE(page->text(hexBox(1)), QStringLiteral("#ffffff"));
        // Copying stays disabled until code has been generated at least once;
        // generateAndCopy_takeTheEditedBox checks that it turns on.
        QVERIFY(!button(QStringLiteral("Command12"))->isEnabled());
    }

    void pick_previewsAtOnceInTheBrowser()
    {
        tabs()->setCurrentIndex(2);
        ModulePage *page = window->modulePage(QStringLiteral("navcss"));
        QWebEngineView *browser = page->browser();
        // Stopped first so that isActive below can only be true if the pick itself started the
        // timer again.
        window->cleanupTimer()->stop();

        // The scripted colour dialog will answer 255. Swatch "导航颜色4" belongs to slot 3, so its
        // name counts from one and the boxes count from zero.
        dialogs->colours.push_back(255);
        Q_EMIT window->findChild<Swatch *>(QStringLiteral("导航颜色4"))->clicked();
        QCOMPARE(page->text(decimalBox(3)), QStringLiteral("255"));
        QCOMPARE(page->text(hexBox(3)), QStringLiteral("#FF0000"));
        QVERIFY(page->text(QStringLiteral("预览修代码"))
                    .contains(QStringLiteral(".css_top_one_manu li:hover{background-color:#FF0000;")));
        QVERIFY(window->cleanupTimer()->isActive());

        // The page's own mouse-over rule now carries the picked colour, and the
        // bar itself kept its own.
        const QString hover = QStringLiteral(
            "(function () { var rules = document.getElementById('styletext').sheet.cssRules;"
            " for (var i = 0; i < rules.length; ++i)"
            "  if (rules[i].selectorText === '.css_top_one_manu li:hover') return rules[i].style.backgroundColor;"
            " return ''; })()");
        // The long timeout covers the web engine loading the page again after the pick; the
        // browser reports the colour as rgb().
        QTRY_COMPARE_WITH_TIMEOUT(test::evaluate(browser, hover).toString(), QStringLiteral("rgb(255, 0, 0)"), 60000);
        // rgb(154, 202, 190) is #9ACABE, the default bar background, which shows the pick reached
        // only the mouse-over rule.
        QCOMPARE(test::evaluate(browser, QStringLiteral("getComputedStyle(document.querySelector('.css_top_one'))"
                                                        ".backgroundColor"))
                     .toString(),
                 QStringLiteral("rgb(154, 202, 190)"));
        QVERIFY(dialogs->messages().isEmpty());
    }

    void generateAndCopy_takeTheEditedBox()
    {
        tabs()->setCurrentIndex(2);
        ModulePage *page = window->modulePage(QStringLiteral("navcss"));
        QCOMPARE(page->codeBox()->objectName(), QStringLiteral("显示导行代码"));
        // Before generation the code box holds only its placeholder text.
        QCOMPARE(page->codeBox()->toPlainText(), QStringLiteral("代码生成区\n"));
        button(QStringLiteral("Command11"))->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功生成导航CSS代码！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        QVERIFY(page->codeBox()->toPlainText().startsWith(QStringLiteral(".skin-box-bd{background:#9ACABE;}")));
        QVERIFY(button(QStringLiteral("Command12"))->isEnabled());

        // An edit made after generation is what gets copied, not a fresh generation.
        page->codeBox()->setPlainText(QStringLiteral(".mine{color:#123456;}"));
        button(QStringLiteral("Command12"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(".mine{color:#123456;}"));
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));
    }

    void importThroughThePage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QByteArray lines;
        for (int k = 0; k < 18; ++k)
            lines += QByteArray::number(k == 3 ? 65280 : 1000 + k) + "\r\n";
        QTest::newRow("18 lines") << lines << true;
        QTest::newRow("17 lines") << lines.left(lines.lastIndexOf("\r\n", lines.size() - 3) + 2) << false;
        QTest::newRow("19 lines") << lines + "0\r\n" << false;
        // The same colour in hex form: the file must hold decimal numbers, so the whole import is
        // refused.
        QTest::newRow("a line that is no colour") << QByteArray(lines).replace("65280", "#00FF00") << false;
    }
    void importThroughThePage()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        tabs()->setCurrentIndex(2);
        ModulePage *page = window->modulePage(QStringLiteral("navcss"));
        const QString path = sandbox->path(QStringLiteral("in.clc"));
        QVERIFY(lanqi::test::writeBytes(path, content));
        // Removed first, so its return afterwards proves the accepted import wrote a new preview.
        QFile::remove(sandbox->workFile(QStringLiteral("372810469.htm")));
        const Values before = page->values();

        dialogs->files.push_back(path);
        button(QStringLiteral("Command22(1)"))->click();
        if (accepted) {
            QVERIFY(dialogs->messages().isEmpty());
            QCOMPARE(page->text(decimalBox(3)), QStringLiteral("65280"));
            QCOMPARE(page->text(hexBox(3)), QStringLiteral("#00FF00"));
            QCOMPARE(page->text(decimalBox(17)), QStringLiteral("1017"));
            // The import previews the colours it brought.
            QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("372810469.htm"))));
        } else {
            QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非导航CSS数据或数据已损坏！")});
            QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
            // A refused file changes nothing on the page, only the message shows.
            QCOMPARE(page->values(), before);
        }
        // Whichever way the import goes, the window must not be left disabled.
        QVERIFY(window->isEnabled());
    }

private:
    // Tab index 2 in this tab widget is the one that holds the navcss page in these tests.
    QTabWidget *tabs() const { return window->findChild<QTabWidget *>(QStringLiteral("SSTab1")); }
    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
};

LANQI_WIDGET_TEST_MAIN(NavCssTest)

#include "navcss_test.moc"
