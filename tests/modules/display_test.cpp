// The product-display modules 20图切换, 15图切换 and 全屏轮播: their templates,
// substitution order, data files and pages, and the carousel's checks.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/forms.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

using namespace lanqi;
using lanqi::test::Sandbox;
using lanqi::test::ScriptedDialogs;

namespace {

// Looks up a module by id and stops the whole run if it is not registered.
const Module &mod(const QString &id)
{
    const Module *m = findModule(id);
    if (!m)
        qFatal("module %s is not registered", qPrintable(id));
    return *m;
}

// Wraps a word in double quotes. The counts below can then match a placeholder only where it
// stands as a quoted attribute value.
QString quoted(const QString &word) { return u'"' + word + u'"'; }

// Gives 行1 … 行n, so after an import the box that received line k holds a recognisable "行k". With n
// = 0 the list is empty.
QStringList numberedLines(int n)
{
    QStringList lines;
    for (int k = 1; k <= n; ++k)
        lines << QStringLiteral("行%1").arg(k);
    return lines;
}

// Where a control sits in the grid of its page, so layouts can be checked
// without depending on pixel geometry.
struct Cell {
    // A default Cell has no grid and row and column -1, and is what a failed lookup returns.
    QGridLayout *grid = nullptr;
    int row = -1;
    int col = -1;
    // Reads the QLabel dcol columns away on the same row, so dcol = -1 is the caption to the left.
    // Returns an empty string when there is no grid, no item there or the item is not a label.
    QString textAt(int dcol) const
    {
        QLayoutItem *item = grid ? grid->itemAtPosition(row, col + dcol) : nullptr;
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    }
};

// Searches depth-first. It first asks whether the widget sits directly in this grid, then recurses
// into nested layouts. A null layout gives an empty Cell.
Cell cellIn(QLayout *layout, QWidget *w)
{
    if (!layout)
        return {};
    if (auto *g = qobject_cast<QGridLayout *>(layout)) {
        const int i = g->indexOf(w);
        if (i >= 0) {
            // The row and column spans are read but not used. Only the top-left position counts.
            int r, c, rs, cs;
            g->getItemPosition(i, &r, &c, &rs, &cs);
            return {g, r, c};
        }
    }
    // Widget items return no layout from itemAt(i)->layout(), so only nested layouts are searched.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *sub = layout->itemAt(i)->layout())
            if (Cell c = cellIn(sub, w); c.grid)
                return c;
    return {};
}

// Starts at the layout of the widget's parent. A null widget, or one without a parent, gives an
// empty Cell.
Cell cellOf(QWidget *w) { return w && w->parentWidget() ? cellIn(w->parentWidget()->layout(), w) : Cell{}; }

// True only for a strict descendant. A null pointer on either side gives false.
bool inside(QWidget *w, QWidget *ancestor) { return w && ancestor && ancestor->isAncestorOf(w); }

bool loadInBrowser(QWebEngineView &view, const QString &file)
{
    // The spy is attached before load() so a finish that is signalled at once is still counted.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl::fromLocalFile(file));
    // Succeeds once loadFinished has fired, whatever its argument. Otherwise it waits up to two
    // minutes.
    return loaded.count() > 0 || loaded.wait(120000);
}

int jsCount(QWebEngineView &view, const QString &selector)
{
    // The selector is pasted between single quotes in the script, so it must not contain a single
    // quote itself.
    return test::evaluate(&view, QStringLiteral("document.querySelectorAll('%1').length").arg(selector), 60000).toInt();
}

} // namespace

class DisplayModulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void placeholderCounts_data();
    void placeholderCounts();
    void generatedCode_data();
    void generatedCode();
    void laterStepsRewriteEarlierValues_data();
    void laterStepsRewriteEarlierValues();
    void carouselStopsAtFirstEmptyBox_data();
    void carouselStopsAtFirstEmptyBox();

    void dataFileLines_data();
    void dataFileLines();
    void dataFileRoundTripAndRefusal_data();
    void dataFileRoundTripAndRefusal();

    void pageButtonsAndBoxes_data();
    void pageButtonsAndBoxes();
    void pageGenerateAndRefusedImport_data();
    void pageGenerateAndRefusedImport();
    void switch20TwoColumns();
    void switch15TabsAndColourFrame();
    void switch15ImportRefreshesColours();
    void carouselFrames();
    void carouselDigitFilter();
    void carouselEmptyBoxLeavesEverythingAlone();
    void carouselPreviewWritesThePage();

    // These three open real windows or a QWebEngineView and wait on them with long timeouts.
    void carouselTabPreviews();
    void carouselInBrowser();
    void switch15InBrowser();
};

void DisplayModulesTest::cleanup()
{
    // Closes any preview window left open by a test.
    closePreviewWindows();
    // A window unloads on the next turn of the event loop; the next test must
    // not find it.
    QTRY_VERIFY_WITH_TIMEOUT(!loadedPreviewWindow(PreviewWindowKind::Form3), 30000);
}

// Every step's search string is in the template as often as the page layout
// needs it; a misspelt placeholder would silently substitute nothing.
// clang-format off
void DisplayModulesTest::placeholderCounts_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    for (int k = 0; k < 20; ++k) {
        const QChar letter(u'A' + k);
        // Letters A to T cover the 20 rows. Each product link appears four times in the template
        // and each picture link twice.
        QTest::addRow("switch20 产品连接%c", char('A' + k)) << "switch20" << QStringLiteral("产品连接") + letter << 4;
        QTest::addRow("switch20 图片连接%c", char('A' + k)) << "switch20" << QStringLiteral("图片连接") + letter << 2;
    }
    // Fifteen numerals, one per product of switch15.
    const QStringList numerals = {"一", "二", "三", "四", "五", "六", "七", "八",
                                  "九", "十", "十一", "十二", "十三", "十四", "十五"};
    for (int n = 1; n <= 15; ++n) {
        const QString x = numerals.at(n - 1);
        // Picture and address placeholders are counted with their quotes, so only occurrences in
        // attribute values match. Titles and prices are counted bare.
        QTest::addRow("switch15 picture %d", n) << "switch15" << quoted("[图片" + x + "]") << 2;
        QTest::addRow("switch15 address %d", n) << "switch15" << quoted("[连接" + x + "]") << 2;
        QTest::addRow("switch15 title %d", n) << "switch15" << "[标题" + x + "]" << 1;
        QTest::addRow("switch15 price %d", n) << "switch15" << "[价格" + x + "]" << 1;
    }
    // One price colour placeholder per product, so fifteen in all.
    QTest::newRow("switch15 price colour") << "switch15" << "[钱色]" << 15;
    QTest::newRow("switch15 background") << "switch15" << quoted("[背景颜色]") << 1;
    // The carousel's numbers are themselves its search strings. The width step looks for 1600, the
    // height step for 499 and the strip-top step for 454.
    QTest::newRow("carousel width") << "carousel" << "1600" << 4;
    QTest::newRow("carousel height") << "carousel" << "499" << 14;
    QTest::newRow("carousel strip top") << "carousel" << "454" << 1;
    for (int n = 1; n <= 4; ++n) {
        QTest::addRow("carousel 图片%d", n) << "carousel" << QStringLiteral("图片%1").arg(n) << 2;
        QTest::addRow("carousel 地址%d", n) << "carousel" << QStringLiteral("地址%1").arg(n) << 1;
    }
}
// clang-format on

void DisplayModulesTest::placeholderCounts()
{
    QFETCH(QString, module);
    QFETCH(QString, search);
    QFETCH(int, count);
    const Module &m = mod(module);
    // The template must hold the search string exactly as often as expected.
    QCOMPARE(templateText(m).count(search), count);
    // The search string must also be one of the module's steps, so a count row cannot pass for
    // text that is never substituted.
    bool isStep = false;
    for (const Step &s : m.steps)
        isStep = isStep || s.search == search;
    QVERIFY2(isStep, "not a substitution step of the module");
}

// Generated code for given field values (defaults unless changed): how often
// a text occurs in it.
// clang-format off
void DisplayModulesTest::generatedCode_data()
{
    QTest::addColumn<QString>("module");
    // Alternating box name and value. Each pair is typed into the defaults in order.
    QTest::addColumn<QStringList>("changes"); // box, value, box, value...
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("count");

    QTest::newRow("switch20 defaults leave no product placeholder") << "switch20" << QStringList() << "产品连接" << 0;
    QTest::newRow("switch20 defaults leave no picture placeholder") << "switch20" << QStringList() << "图片连接" << 0;
    // Text13(20) is product 1, and its value lands in all four places of 产品连接A.
    QTest::newRow("switch20 row 1 product in links and descriptions")
        << "switch20" << QStringList{"Text13(20)", "https://shop.example/p1"} << "https://shop.example/p1" << 4;
    // Text13(19) is picture 20, used both for the large picture and for its thumbnail.
    QTest::newRow("switch20 row 20 picture, large and thumbnail")
        << "switch20" << QStringList{"Text13(19)", "https://img.example/20.jpg"}
        << "data-ks-lazyload=\"https://img.example/20.jpg\"" << 2;
    QStringList allEmpty;
    // Empties all forty boxes, Text13(0) to Text13(39).
    for (int i = 0; i < 40; ++i)
        allEmpty << QStringLiteral("Text13(%1)").arg(i) << QString();
    // Empty values are substituted, not skipped: forty empty hrefs and forty empty lazy-load
    // attributes remain, and no "连接" placeholder is left.
    QTest::newRow("switch20 all empty: empty links") << "switch20" << allEmpty << "href=\"\"" << 40;
    QTest::newRow("switch20 all empty: empty lazy-load") << "switch20" << allEmpty << "data-ks-lazyload=\"\"" << 40;
    QTest::newRow("switch20 all empty: no placeholder") << "switch20" << allEmpty << "连接" << 0;

    QTest::newRow("switch15 white background") << "switch15" << QStringList() << "bgcolor=\"#FFFFFF\"" << 1;
    QTest::newRow("switch15 black prices") << "switch15" << QStringList() << "color: #000000;" << 15;
    QTest::newRow("switch15 default titles") << "switch15" << QStringList() << ">你还没有输入标题哦!<" << 15;
    // The defaults give distinct prices, with 128 for the first product, 189 for the eighth and
    // 288 for the last.
    QTest::newRow("switch15 first price") << "switch15" << QStringList() << ">128</span> 元" << 1;
    QTest::newRow("switch15 eighth price") << "switch15" << QStringList() << ">189</span> 元" << 1;
    QTest::newRow("switch15 last price") << "switch15" << QStringList() << ">288</span> 元" << 1;
    QTest::newRow("switch15 no bracket left") << "switch15" << QStringList() << "]" << 0;
    // The quotes around the placeholder in the template survive as one pair; they are not doubled
    // around the value.
    QTest::newRow("switch15 address in one pair of quotes")
        << "switch15" << QStringList{"Text16(1)", "https://shop.example/x"} << "href=\"https://shop.example/x\" " << 2;
    QTest::newRow("switch15 empty address") << "switch15" << QStringList{"Text16(1)", ""} << "href=\"\" " << 2;
    // From product 2 on, box numbers run backwards: picture 7, address 6, title 5, price 4.
    QTest::newRow("switch15 product 2 picture is box 7")
        << "switch15" << QStringList{"Text16(7)", "https://img.example/2.jpg"}
        << "data-ks-lazyload=\"https://img.example/2.jpg\"" << 2;
    QTest::newRow("switch15 product 2 price is box 4")
        << "switch15" << QStringList{"Text16(4)", "99"} << ">99</span>" << 1;
    // Text16(62) holds the price colour and Text16(60) the background, and 255 becomes #FF0000 in
    // every one of the fifteen prices.
    QTest::newRow("switch15 chosen colours")
        << "switch15" << QStringList{"Text16(62)", "255", "Text16(60)", "0"} << "color: #FF0000;" << 15;

    // The template's width text 1600 is replaced by the default width 1920.
    QTest::newRow("carousel default width") << "carousel" << QStringList() << "width=\"1920\"" << 4;
    QTest::newRow("carousel default height") << "carousel" << QStringList() << "height=\"499\"" << 4;
    QTest::newRow("carousel default strip") << "carousel" << QStringList() << "top: 454px" << 1;
    // Nine "width: 1920px" texts are not the width step's 1600, so a new width leaves them as they
    // are.
    QTest::newRow("carousel band untouched by width")
        << "carousel" << QStringList{"全屏轮播宽", "1200"} << "width: 1920px" << 9;
    // The width step writes 1499. The height step then replaces every "499", including the one
    // inside 1499, with 500, and the width becomes 1500.
    QTest::newRow("carousel width 1499 with height 500 gives 1500")
        << "carousel" << QStringList{"全屏轮播宽", "1499", "全屏轮播长", "500"} << "width=\"1500\"" << 4;
    // The height step writes 454 into its fourteen places. The later strip-top step replaces every
    // 454, those included, with 300.
    QTest::newRow("carousel height 454 follows the strip top")
        << "carousel" << QStringList{"全屏轮播长", "454", "全屏轮播高", "300"} << "height: 300px" << 10;
    // The height step has already run when the strip-top step writes 499, so nothing turns that
    // 499 back into 300.
    QTest::newRow("carousel strip top 499 stays")
        << "carousel" << QStringList{"全屏轮播长", "300", "全屏轮播高", "499"} << "top: 499px" << 1;
    // Zero passes generateCode without an error.
    QTest::newRow("carousel zero passes")
        << "carousel" << QStringList{"全屏轮播宽", "0", "全屏轮播长", "0", "全屏轮播高", "0"} << "width=\"0\"" << 4;
    // Each link appears once, as an href.
    QTest::newRow("carousel link of picture 3")
        << "carousel" << QStringList{"地址3", "https://shop.example/3"} << "href=\"https://shop.example/3\"" << 1;
}
// clang-format on

void DisplayModulesTest::generatedCode()
{
    QFETCH(QString, module);
    QFETCH(QStringList, changes);
    QFETCH(QString, needle);
    QFETCH(int, count);
    const Module &m = mod(module);
    Values values = defaultValues(m);
    // An odd trailing entry in changes is ignored because of the i + 1 bound.
    for (int i = 0; i + 1 < changes.size(); i += 2)
        test::typeIn(m, values, changes.at(i), changes.at(i + 1));
    const Outcome code = generateCode(m, values);
    QVERIFY2(code.ok(), qPrintable(code.error));
    QCOMPARE(code.text.count(needle), count);
}

// A value holding the search string of a later step is changed by that step,
// one holding an earlier step's search string is not: the order shows.
// clang-format off
void DisplayModulesTest::laterStepsRewriteEarlierValues_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    // {later} stands for the default value of laterBox, filled in before the search.
    QTest::addColumn<QString>("expected"); // with {later}: the default of laterBox
    QTest::addColumn<QString>("laterBox");

    // Text13(20) holds picture B's search string. Picture steps run after product steps, so it is
    // replaced by the default of Text13(1).
    QTest::newRow("switch20 product address holding a picture placeholder")
        << "switch20" << "Text13(20)" << "x图片连接By" << "x{later}y" << "Text13(1)";
    QTest::newRow("switch20 picture holding a product placeholder stays")
        << "switch20" << "Text13(0)" << "x产品连接By" << "x产品连接By" << "";
    // Price steps run after title steps, so the title of product 1 picks up product 2's price,
    // Text16(4).
    QTest::newRow("switch15 title holding a price placeholder")
        << "switch15" << "Text16(2)" << "T[价格二]" << "T{later}" << "Text16(4)";
    QTest::newRow("switch15 price holding a title placeholder stays")
        << "switch15" << "Text16(3)" << "[标题二]" << "[标题二]" << "";
    // Link steps run after picture steps, so "地址2" inside picture 1 becomes link 2's default.
    QTest::newRow("carousel picture holding a link name")
        << "carousel" << "图片1" << "a地址2b" << "a{later}b" << "地址2";
}
// clang-format on

void DisplayModulesTest::laterStepsRewriteEarlierValues()
{
    QFETCH(QString, module);
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(QString, laterBox);
    const Module &m = mod(module);
    Values values = defaultValues(m);
    test::typeIn(m, values, box, value);
    // With no later box, the value must come out exactly as typed.
    if (!laterBox.isEmpty())
        expected.replace(QStringLiteral("{later}"), values.value(laterBox));
    // Only the text is checked; success of the generation is not asserted here.
    const QString code = generateCode(m, values).text;
    QVERIFY2(code.contains(expected), qPrintable(expected));
}

// clang-format off
void DisplayModulesTest::carouselStopsAtFirstEmptyBox_data()
{
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<QString>("message");
    // The failed step's search string has not yet been replaced.
    QTest::addColumn<QString>("stillThere"); // the failing step's search string

    QTest::newRow("height") << QStringList{"全屏轮播长"} << "图片的长度最少1-999" << "499";
    // With both boxes empty the width error wins, so width is checked before height.
    QTest::newRow("width before height") << QStringList{"全屏轮播长", "全屏轮播宽"} << "图片的宽度最少1-9999"
                                         << "1600";
    QTest::newRow("strip top") << QStringList{"全屏轮播高"} << "预览图的高度最少1-999" << "454";
    QTest::newRow("picture 1") << QStringList{"图片1"} << "你还未输入图片1/地址哦！" << "图片1";
    // Every picture is checked before any link, so the empty picture 4 is reported ahead of the
    // empty link 1.
    QTest::newRow("pictures before links") << QStringList{"地址1", "图片4"} << "你还未输入图片4/地址哦！" << "图片4";
    QTest::newRow("link 1") << QStringList{"地址1"}
                            << "图片1/打开连接未输入，如不想输入可以填写淘宝站外地址或者文字哦！" << "地址1";
    // Links are checked in order, so link 3 is reported before link 4.
    QTest::newRow("link 3") << QStringList{"地址3", "地址4"}
                            << "图片3/打开连接未输入，如不想输入可以填写淘宝站外地址或者文字哦！" << "地址3";
}
// clang-format on

void DisplayModulesTest::carouselStopsAtFirstEmptyBox()
{
    QFETCH(QStringList, empty);
    QFETCH(QString, message);
    QFETCH(QString, stillThere);
    const Module &m = mod(QStringLiteral("carousel"));
    Values values = defaultValues(m);
    for (const QString &box : empty)
        test::typeIn(m, values, box, QString());
    // Generating code and building the preview page stop at the same box with the same message.
    for (const Outcome &o : {generateCode(m, values), previewPage(m, values)}) {
        QCOMPARE(o.error, message);
        QCOMPARE(o.errorTitle, QStringLiteral("温馨提醒！"));
        // The text so far, up to the failing step, is handed back for the work box.
        QVERIFY(o.text.contains(stillThere));
        // The partial text does not carry SkeletonMarker, which a written preview page must also
        // lack.
        QVERIFY(!o.text.contains(QString::fromUtf16(SkeletonMarker)));
    }
}

// clang-format off
void DisplayModulesTest::dataFileLines_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<int>("lineCount");
    // The line number is 1-based.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("box");

    QTest::newRow("switch20 first picture") << "switch20" << 40 << 1 << "Text13(0)";
    QTest::newRow("switch20 last picture") << "switch20" << 40 << 20 << "Text13(19)";
    QTest::newRow("switch20 first product") << "switch20" << 40 << 21 << "Text13(20)";
    QTest::newRow("switch20 last product") << "switch20" << 40 << 40 << "Text13(39)";
    QTest::newRow("switch15 product 1 picture") << "switch15" << 62 << 1 << "Text16(0)";
    QTest::newRow("switch15 product 1 price") << "switch15" << 62 << 4 << "Text16(3)";
    QTest::newRow("switch15 product 2 price") << "switch15" << 62 << 5 << "Text16(4)";
    QTest::newRow("switch15 product 2 picture") << "switch15" << 62 << 8 << "Text16(7)";
    QTest::newRow("switch15 product 15 picture") << "switch15" << 62 << 60 << "Text16(59)";
    QTest::newRow("switch15 background number") << "switch15" << 62 << 61 << "Text16(60)";
    QTest::newRow("switch15 price colour number") << "switch15" << 62 << 62 << "Text16(62)";
    // The carousel stores its eleven boxes in this order: three sizes, four pictures, then four
    // links.
    const QStringList carousel = {"全屏轮播宽", "全屏轮播长", "全屏轮播高", "图片1", "图片2", "图片3",
                                  "图片4",     "地址1",     "地址2",     "地址3", "地址4"};
    for (int k = 1; k <= carousel.size(); ++k)
        QTest::addRow("carousel line %d", k) << "carousel" << 11 << k << carousel.at(k - 1);
}
// clang-format on

void DisplayModulesTest::dataFileLines()
{
    QFETCH(QString, module);
    QFETCH(int, lineCount);
    QFETCH(int, line);
    QFETCH(QString, box);
    const Module &m = mod(module);
    QCOMPARE(m.lineCount(), lineCount);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.clc"));
    QVERIFY(writeDataFile(file, numberedLines(lineCount)));
    Values values = defaultValues(m);
    // Line k of a well-formed file must land in the expected box, and export must put it back at
    // index k - 1.
    QCOMPARE(test::importInto(m, values, file), ImportStatus::Ok);
    QCOMPARE(values.value(box), QStringLiteral("行%1").arg(line));
    QCOMPARE(exportLines(m, values).at(line - 1), QStringLiteral("行%1").arg(line));
}

// Export and import give back every stored box; one line more or fewer is
// refused and changes nothing.
// clang-format off
void DisplayModulesTest::dataFileRoundTripAndRefusal_data()
{
    QTest::addColumn<QString>("module");
    QTest::newRow("switch20") << "switch20";
    QTest::newRow("switch15") << "switch15";
    QTest::newRow("carousel") << "carousel";
}
// clang-format on

void DisplayModulesTest::dataFileRoundTripAndRefusal()
{
    QFETCH(QString, module);
    const Module &m = mod(module);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("round.clc"));

    Values edited = defaultValues(m);
    for (int k = 0; k < m.lines.size(); ++k) {
        const Field *f = m.field(m.lines.at(k));
        QVERIFY(f);
        test::typeIn(m, edited, m.lines.at(k),
                     f->kind == FieldKind::Colour ? QString::number(1000 * k) : QStringLiteral("值 %1 ，地址").arg(k));
    }
    QVERIFY(writeDataFile(file, exportLines(m, edited)));
    Values read = defaultValues(m);
    QCOMPARE(test::importInto(m, read, file), ImportStatus::Ok);
    // The whole value set must match after the round trip, not just the stored lines.
    QCOMPARE(read, edited);

    // One line short and one line over are both refused, and the values stay at their defaults.
    for (int n : {m.lineCount() - 1, m.lineCount() + 1}) {
        QVERIFY(writeDataFile(file, numberedLines(n)));
        Values values = defaultValues(m);
        QCOMPARE(test::importInto(m, values, file), ImportStatus::Refused);
        QCOMPARE(values, defaultValues(m));
    }
}

// clang-format off
void DisplayModulesTest::pageButtonsAndBoxes_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("copyButton");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("templateBox");

    // The copy button is the only one disabled on a fresh page.
    QTest::newRow("switch20") << "switch20"
                              << QStringList{"Command14(0)", "Command14(1)", "Command14(2)", "Command14(3)",
                                             "Command14(4)"}
                              << QStringList{"预览效果", "生成代码", "复制代码", "导入", "导出"} << "Command14(2)"
                              << "RichTextBox1(3)" << "最佳图片尺寸为：宽420/高615" << "Text13(40)";
    QTest::newRow("switch15") << "switch15"
                              << QStringList{"Command23(0)", "Command23(1)", "Command23(2)", "Command23(3)",
                                             "Command23(4)"}
                              << QStringList{"预览效果", "生成代码", "复制代码", "导入", "导出"} << "Command23(2)"
                              << "RichTextBox4(0)" << "代码生成区" << "RichTextBox4(1)";
    // The carousel orders its buttons differently: generate, preview, import, export, and copy as
    // Command4.
    QTest::newRow("carousel") << "carousel"
                              << QStringList{"全屏轮播代码生成(0)", "全屏轮播代码生成(1)", "全屏轮播代码生成(2)",
                                             "全屏轮播代码生成(3)", "Command4"}
                              << QStringList{"生成代码", "预览效果", "导入", "导出", "复制代码"} << "Command4"
                              << "全屏轮播代码显示" << "显示代码" << "全屏轮播总代码";
}
// clang-format on

void DisplayModulesTest::pageButtonsAndBoxes()
{
    QFETCH(QString, module);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, copyButton);
    QFETCH(QString, codeBox);
    QFETCH(QString, initial);
    QFETCH(QString, templateBox);
    ModulePage page(mod(module));
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = page.findChild<QPushButton *>(buttons.at(i));
        QVERIFY2(b, qPrintable(buttons.at(i)));
        QCOMPARE(b->text(), captions.at(i));
        QCOMPARE(b->isEnabled(), buttons.at(i) != copyButton);
    }
    auto *code = page.findChild<QPlainTextEdit *>(codeBox);
    QVERIFY(code);
    QCOMPARE(code->toPlainText(), initial);
    auto *tpl = page.findChild<QPlainTextEdit *>(templateBox);
    QVERIFY(tpl);
    // The template box is hidden but holds the module's full template.
    QVERIFY(tpl->isHidden());
    QCOMPARE(tpl->toPlainText(), templateText(mod(module)));
    // Every stored line has a QLineEdit of that name on the page.
    for (const QString &name : mod(module).lines)
        QVERIFY2(page.findChild<QLineEdit *>(name), qPrintable(name));
}

// clang-format off
void DisplayModulesTest::pageGenerateAndRefusedImport_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("generate");
    QTest::addColumn<QString>("import");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("switch20") << "switch20" << "Command14(1)" << "Command14(3)" << "Command14(2)"
                              << "你导入的数据非20图切换大图数据或数据已损坏！";
    QTest::newRow("switch15") << "switch15" << "Command23(1)" << "Command23(3)" << "Command23(2)"
                              << "你导入的数据非15图切换大图数据或数据已损坏！";
    QTest::newRow("carousel") << "carousel" << "全屏轮播代码生成(0)" << "全屏轮播代码生成(2)" << "Command4"
                              << "你导入的数据非全屏轮播数据或数据已损坏！";
}
// clang-format on

void DisplayModulesTest::pageGenerateAndRefusedImport()
{
    QFETCH(QString, module);
    QFETCH(QString, generate);
    QFETCH(QString, import);
    QFETCH(QString, copy);
    QFETCH(QString, refusal);
    const Module &m = mod(module);
    ScriptedDialogs dialogs;
    ModulePage page(m);

    page.findChild<QPushButton *>(generate)->click();
    // The page's output must equal the engine's output for the defaults.
    QCOMPARE(page.codeBox()->toPlainText(), generateCode(m, defaultValues(m)).text);
    QVERIFY(page.findChild<QPushButton *>(copy)->isEnabled());
    // A successful generation shows one message, which also enables copying.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.at(0).text, QStringLiteral("成功生成网页代码"));
    QCOMPARE(dialogs.shown.at(0).title, QStringLiteral("恭喜"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("short.clc"));
    // One line short is enough to be refused.
    QVERIFY(writeDataFile(file, numberedLines(m.lineCount() - 1)));
    dialogs.clear();
    dialogs.files.push_back(file);
    const QString first = m.lines.first();
    const QString before = page.text(first);
    page.findChild<QPushButton *>(import)->click();
    QCOMPARE(dialogs.messages(), QStringList{refusal});
    QCOMPARE(dialogs.shown.last().title, QStringLiteral("温馨提示！"));
    // A refused import leaves the first stored box untouched.
    QCOMPARE(page.text(first), before);
}

void DisplayModulesTest::switch20TwoColumns()
{
    ModulePage page(mod(QStringLiteral("switch20")));
    for (int k : {1, 2, 20}) {
        // Row k pairs picture Text13(k - 1) with product Text13(k + 19). Both sit on the same grid
        // row, with the picture on the left and a numbered caption before each.
        const Cell picture = cellOf(page.box(QStringLiteral("Text13(%1)").arg(k - 1)));
        const Cell product = cellOf(page.box(QStringLiteral("Text13(%1)").arg(k + 19)));
        QVERIFY(picture.grid && picture.grid == product.grid);
        QCOMPARE(picture.row, product.row);
        QVERIFY(picture.col < product.col);
        QCOMPARE(picture.textAt(-1), QStringLiteral("图片连接%1:").arg(k));
        QCOMPARE(product.textAt(-1), QStringLiteral("产品连接%1:").arg(k));
    }
    const Cell first = cellOf(page.box(QStringLiteral("Text13(0)")));
    // The twenty pictures fill consecutive rows.
    QCOMPARE(cellOf(page.box(QStringLiteral("Text13(19)"))).row, first.row + 19);
}

void DisplayModulesTest::switch15TabsAndColourFrame()
{
    ModulePage page(mod(QStringLiteral("switch15")));
    auto *tabs = page.findChild<QTabWidget *>(QStringLiteral("SSTab6"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 15);
    QCOMPARE(tabs->tabText(0), QStringLiteral("产品一"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("产品二"));
    QCOMPARE(tabs->tabText(14), QStringLiteral("产品十五"));

    // Two by two on each tab, box numbers running backwards from product 2 on.
    struct Product {
        // Product 1 uses boxes 0 to 3 in the order picture, address, title, price. From product n
        // = 2 on they are 4n - 1, 4n - 2, 4n - 3 and 4n - 4, so product 15 uses 59 to 56.
        int tab, picture, address, title, price;
    };
    for (const Product &p : {Product{0, 0, 1, 2, 3}, Product{1, 7, 6, 5, 4}, Product{14, 59, 58, 57, 56}}) {
        auto boxOf = [&](int i) { return page.box(QStringLiteral("Text16(%1)").arg(i)); };
        QVERIFY(tabs->widget(p.tab)->isAncestorOf(boxOf(p.picture)));
        const Cell picture = cellOf(boxOf(p.picture)), address = cellOf(boxOf(p.address)),
                   title = cellOf(boxOf(p.title)), price = cellOf(boxOf(p.price));
        // Picture and address share one row; title and price sit on the next row in the same
        // columns. Every tab carries the captions written with 一.
        QCOMPARE(address.row, picture.row);
        QVERIFY(address.col > picture.col);
        QCOMPARE(title.row, picture.row + 1);
        QCOMPARE(title.col, picture.col);
        QCOMPARE(price.row, title.row);
        QCOMPARE(price.col, address.col);
        QCOMPARE(picture.textAt(-1), QStringLiteral("图片连接一:"));
        QCOMPARE(address.textAt(-1), QStringLiteral("产品连接一:"));
        QCOMPARE(title.textAt(-1), QStringLiteral("产品标题:"));
        QCOMPARE(price.textAt(-1), QStringLiteral("产品价格:"));
    }

    // The two colour swatches lie outside the tabs, inside a group box found by walking up through
    // the parents.
    for (const char *swatch : {"Label32(62)", "Label32(63)"}) {
        QWidget *w = page.findChild<QWidget *>(QString::fromLatin1(swatch));
        QVERIFY(w);
        QVERIFY(!tabs->isAncestorOf(w));
        QGroupBox *frame = nullptr;
        for (QWidget *p = w->parentWidget(); p && !frame; p = p->parentWidget())
            frame = qobject_cast<QGroupBox *>(p);
        QVERIFY2(frame, swatch);
    }
    QCOMPARE(cellOf(page.findChild<QWidget *>(QStringLiteral("Label32(62)"))).textAt(-1), QStringLiteral("背景颜色:"));
    QCOMPARE(cellOf(page.findChild<QWidget *>(QStringLiteral("Label32(63)"))).textAt(-1), QStringLiteral("价格颜色:"));
}

void DisplayModulesTest::switch15ImportRefreshesColours()
{
    ScriptedDialogs dialogs;
    ModulePage page(mod(QStringLiteral("switch15")));
    QStringList lines = numberedLines(62);
    lines[60] = QStringLiteral("255");
    lines[61] = QStringLiteral("65280");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("colours.clc"));
    QVERIFY(writeDataFile(file, lines));
    dialogs.files.push_back(file);
    page.findChild<QPushButton *>(QStringLiteral("Command23(3)"))->click();
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(page.text(QStringLiteral("Text16(4)")), QStringLiteral("行5"));
    QCOMPARE(page.text(QStringLiteral("Text16(7)")), QStringLiteral("行8"));
    // Import also refreshes the hex boxes next to the numbers, so 255 shows as #FF0000 and 65280
    // as #00FF00.
    QCOMPARE(page.text(QStringLiteral("Text16(61)")), QStringLiteral("#FF0000"));
    QCOMPARE(page.text(QStringLiteral("Text16(63)")), QStringLiteral("#00FF00"));
}

void DisplayModulesTest::carouselFrames()
{
    ModulePage page(mod(QStringLiteral("carousel")));
    const QList<QPair<QString, QString>> frames
        = {{"Frame10", "1. 图片宽度设置"}, {"Frame11", "2. 填写图片地址"}, {"Frame12", "3. 点击生成您所需的代码"}};
    for (const auto &[name, caption] : frames) {
        auto *frame = page.findChild<QGroupBox *>(name);
        QVERIFY2(frame, qPrintable(name));
        QCOMPARE(frame->title(), caption);
    }
    auto *frame10 = page.findChild<QGroupBox *>(QStringLiteral("Frame10"));
    const QList<std::tuple<QString, QString, int>> numbers
        = {{"全屏轮播宽", "图片宽度:", 4}, {"全屏轮播长", "图片长度:", 3}, {"全屏轮播高", "预览图高度:", 3}};
    for (const auto &[name, label, longest] : numbers) {
        auto *box = qobject_cast<QLineEdit *>(page.box(name));
        QVERIFY(inside(box, frame10));
        // Width takes up to four digits, and both heights up to three.
        QCOMPARE(box->maxLength(), longest);
        const Cell c = cellOf(box);
        QCOMPARE(c.textAt(-1), label);
        // Each number box sits between its caption and a "px" label.
        QCOMPARE(c.textAt(1), QStringLiteral("px"));
    }
    auto *frame11 = page.findChild<QGroupBox *>(QStringLiteral("Frame11"));
    for (int n = 1; n <= 4; ++n) {
        const Cell picture = cellOf(page.box(QStringLiteral("图片%1").arg(n)));
        const Cell link = cellOf(page.box(QStringLiteral("地址%1").arg(n)));
        QVERIFY(inside(page.box(QStringLiteral("图片%1").arg(n)), frame11));
        QCOMPARE(picture.row, link.row);
        QVERIFY(picture.col < link.col);
        QCOMPARE(picture.textAt(-1), QStringLiteral("图片%1/地址:").arg(n));
        QCOMPARE(link.textAt(-1), QStringLiteral("图片%1/打开连接:").arg(n));
    }
    auto *frame12 = page.findChild<QGroupBox *>(QStringLiteral("Frame12"));
    QVERIFY(inside(page.codeBox(), frame12));
    QCOMPARE(page.codeBox()->objectName(), QStringLiteral("全屏轮播代码显示"));
    for (const char *b : {"全屏轮播代码生成(0)", "全屏轮播代码生成(3)", "Command4"})
        QVERIFY2(inside(page.findChild<QPushButton *>(QString::fromUtf8(b)), frame12), b);
    auto *work = page.findChild<QPlainTextEdit *>(QStringLiteral("全屏轮播复制框"));
    // The work box exists but is hidden.
    QVERIFY(work && work->isHidden());
}

void DisplayModulesTest::carouselDigitFilter()
{
    ModulePage page(mod(QStringLiteral("carousel")));
    page.show();
    // Key events reach the boxes only once the page is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *width = qobject_cast<QLineEdit *>(page.box(QStringLiteral("全屏轮播宽")));
    auto *height = qobject_cast<QLineEdit *>(page.box(QStringLiteral("全屏轮播长")));
    width->setFocus();
    width->clear();
    // Letters are dropped, so "12a3" becomes "123".
    QTest::keyClicks(width, QStringLiteral("12a3"));
    QCOMPARE(width->text(), QStringLiteral("123"));
    // The 4 fills the four digits allowed. The minus sign and the space are dropped, and the 5 is
    // blocked by the length limit.
    QTest::keyClicks(width, QStringLiteral("4-5 "));
    QCOMPARE(width->text(), QStringLiteral("1234"));
    QTest::keyClick(width, Qt::Key_Return);
    QCOMPARE(width->text(), QStringLiteral("1234"));
    QTest::keyClick(width, Qt::Key_Backspace);
    QCOMPARE(width->text(), QStringLiteral("123"));

    height->clear();
    // Height allows only three digits, so "x7890" becomes "789".
    QTest::keyClicks(height, QStringLiteral("x7890"));
    QCOMPARE(height->text(), QStringLiteral("789"));
}

void DisplayModulesTest::carouselEmptyBoxLeavesEverythingAlone()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    ModulePage page(mod(QStringLiteral("carousel")));
    page.setText(QStringLiteral("全屏轮播长"), QString());

    page.findChild<QPushButton *>(QStringLiteral("全屏轮播代码生成(0)"))->click();
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("图片的长度最少1-999")});
    QCOMPARE(dialogs.shown.last().title, QStringLiteral("温馨提醒！"));
    // The code box keeps its initial text, and copying stays disabled.
    QCOMPARE(page.codeBox()->toPlainText(), QStringLiteral("显示代码"));
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("Command4"))->isEnabled());
    // The work box holds the substitution as far as it went: width in, height not.
    const QString work = page.text(QStringLiteral("全屏轮播复制框"));
    QVERIFY(work.contains(QStringLiteral("width=\"1920\"")));
    QVERIFY(work.contains(QStringLiteral("height=\"499\"")));

    dialogs.clear();
    page.findChild<QPushButton *>(QStringLiteral("全屏轮播代码生成(1)"))->click();
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("图片的长度最少1-999")});
    // A failed preview writes no file and opens no window.
    QVERIFY(!QFile::exists(previewFilePath()));
    QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
}

void DisplayModulesTest::carouselPreviewWritesThePage()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    ModulePage page(mod(QStringLiteral("carousel")));
    page.setText(QStringLiteral("全屏轮播宽"), QStringLiteral("1200"));
    page.findChild<QPushButton *>(QStringLiteral("全屏轮播代码生成(1)"))->click();
    // A successful preview shows no message.
    QVERIFY(dialogs.shown.isEmpty());
    const auto written = readTextFile(previewFilePath());
    QVERIFY(written);
    QVERIFY(written->contains(QStringLiteral("class=\"skin-box tb-module")));
    // All four width attributes carry the typed 1200.
    QCOMPARE(written->count(QStringLiteral("width=\"1200\"")), 4);
    QVERIFY(!written->contains(QString::fromUtf16(SkeletonMarker)));
    QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3));
    // Previewing leaves the visible code box at its initial text.
    QCOMPARE(page.codeBox()->toPlainText(), QStringLiteral("显示代码"));
    // The module's own work box holds the filled-in code, not the page.
    const QString work = page.findChild<QPlainTextEdit *>(QStringLiteral("全屏轮播复制框"))->toPlainText();
    QCOMPARE(work, generateCode(mod(QStringLiteral("carousel")), page.values()).text);
}

void DisplayModulesTest::carouselTabPreviews()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    auto *styles = window.findChild<QTabWidget *>(QStringLiteral("SSTab2"));
    QVERIFY(styles);
    QCOMPARE(styles->tabText(1), QStringLiteral("样式一"));
    // Selecting tab 1 loads the carousel preview window and writes the preview file.
    styles->setCurrentIndex(1);
    QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3));
    const auto written = readTextFile(previewFilePath());
    QVERIFY(written && written->contains(QStringLiteral("fsc-band-list")));
    QVERIFY(dialogs.shown.isEmpty());
    // Going back to tab 0 unloads the preview window.
    styles->setCurrentIndex(0);
    // Unloading finishes when the event loop runs again.
    QTRY_VERIFY_WITH_TIMEOUT(!loadedPreviewWindow(PreviewWindowKind::Form3), 30000);
}

void DisplayModulesTest::carouselInBrowser()
{
    Sandbox sandbox;
    const Module &m = mod(QStringLiteral("carousel"));
    const Outcome page = previewPage(m, defaultValues(m));
    QVERIFY(page.ok());
    const QString file = sandbox.path(QStringLiteral("carousel.htm"));
    QVERIFY(writeTextFile(file, page.text));
    QWebEngineView view;
    // A fixed view size keeps layout-dependent results the same between runs.
    view.resize(1280, 800);
    QVERIFY(loadInBrowser(view, file));
    // The default page renders four band items and four thumbnails.
    QCOMPARE(jsCount(view, QStringLiteral(".fsc-band-list li")), 4);
    QCOMPARE(jsCount(view, QStringLiteral(".fsc-thumb-list li img")), 4);
    // The thumbnail strip's parent is placed at the default strip top of 454 px.
    QCOMPARE(test::evaluate(&view, QStringLiteral("document.querySelector('.fsc-thumb-list').parentNode.style.top"))
                 .toString(),
             QStringLiteral("454px"));
    // The first band picture shows the default of 图片1.
    QCOMPARE(test::evaluate(&view, QStringLiteral("document.querySelector('.fsc-band-list img').getAttribute('src')"))
                 .toString(),
             defaultValues(m).value(QStringLiteral("图片1")));
}

void DisplayModulesTest::switch15InBrowser()
{
    Sandbox sandbox;
    const Module &m = mod(QStringLiteral("switch15"));
    const Values values = defaultValues(m);
    // Unlike the carousel test, this one does not assert success of the preview page before
    // writing it.
    const Outcome page = previewPage(m, values);
    const QString file = sandbox.path(QStringLiteral("switch15.htm"));
    QVERIFY(writeTextFile(file, page.text));
    QWebEngineView view;
    view.resize(1280, 800);
    QVERIFY(loadInBrowser(view, file));
    // One content item and one thumbnail for each of the fifteen products.
    QCOMPARE(jsCount(view, QStringLiteral(".top20 ul.content > li")), 15);
    QCOMPARE(jsCount(view, QStringLiteral(".top20 ul.nav > li img")), 15);
    // The doubled quotes of the template come out as ordinary attributes.
    QCOMPARE(test::evaluate(&view, QStringLiteral("document.querySelector('.grid-m0 > table').getAttribute('bgcolor')"))
                 .toString(),
             QStringLiteral("#FFFFFF"));
    // The first product link is the default of Text16(1), the address of product 1.
    QCOMPARE(test::evaluate(&view, QStringLiteral("document.querySelector('.top20 ul.content a').getAttribute('href')"))
                 .toString(),
             values.value(QStringLiteral("Text16(1)")));
}

LANQI_WIDGET_TEST_MAIN(DisplayModulesTest)

#include "display_test.moc"
