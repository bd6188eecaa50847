// The sales modules: 8图热销推荐, 5图变色, 12图放大 and 仿聚划算.
#include "core/colour.h"
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "modules/common/numerals.h"
#include "support/forms.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;

namespace {

// Looks up a registered module by id and stops the whole run with qFatal when it is missing, so
// every caller can hold a reference without a null check.
const Module &module(const QString &id)
{
    const Module *m = findModule(id);
    if (!m)
        qFatal("module %s is not registered", qPrintable(id));
    return *m;
}

// A field as the user finds it: by the caption of its tab ("" for the area
// below the tabs) and its label.
const Field *fieldAt(const Module &m, const QString &tab, const QString &label)
{
    // Stays -1 when no group caption equals tab, and -1 is the group number matched against fields
    // below the tabs; if two groups share the caption, the later one wins.
    int group = -1;
    for (int g = 0; g < m.groups.size(); ++g)
        if (m.groups.at(g).caption == tab)
            group = g;
    // A named tab that no group carries gives null instead of falling back to the fields below the
    // tabs.
    if (!tab.isEmpty() && group < 0)
        return nullptr;
    // The first field with the right group and label is returned, so a repeated label within one
    // group can only ever reach its earliest field.
    for (const auto &f : m.fields)
        if (f.group == group && f.label == label)
            return &f;
    return nullptr;
}

// Builds count copies of text; a count of zero or less gives an empty list. The tests use it to
// write data files whose length matters but whose content does not.
QStringList linesOf(int count, const QString &text = QStringLiteral("x"))
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << text;
    return lines;
}

} // namespace

// QtTest runs each private slot as a test, once for every row its matching _data slot adds, and
// fetches the row's columns by name.
class SalesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholders_data();
    void placeholders();
    void colourDefaults_data();
    void colourDefaults();
    void substitution_data();
    void substitution();
    void dataFileOrder_data();
    void dataFileOrder();
    void lineCountRefused_data();
    void lineCountRefused();
    void pageRoundTrip_data();
    void pageRoundTrip();
    void color5Opacity();
    void zoom12StoresHexColours();
    void zoom12PopupFollowsColumn();

private:
    // Every data file the tests write goes in here and is removed with the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Each placeholder family: how often the template holds it, and that the
// module's steps search exactly that text, so nothing is left over once the
// defaults are filled in.
// clang-format off
void SalesTest::placeholders_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pattern"); // %1: Chinese numeral 1..last
    // Item numbers run from 1 to last; rows whose pattern has no %1 use 1, so they are checked
    // once.
    QTest::addColumn<int>("last");
    // How many times the template must hold the text for each item; -1 only asks that it be
    // present at least once.
    QTest::addColumn<int>("perItem");

    // Each hot8 item has its picture placeholder twice and its address three times, quotes
    // included in the searched text.
    QTest::newRow("hot8 picture") << "hot8" << "\"[图片%1]\"" << 8 << 2;
    QTest::newRow("hot8 address") << "hot8" << "\"[地址%1]\"" << 8 << 3;
    QTest::newRow("hot8 title") << "hot8" << "[标题%1]" << 8 << 1;
    QTest::newRow("hot8 price") << "hot8" << "[价格%1]" << 8 << 1;
    QTest::newRow("color5 picture") << "color5" << "\"[图片%1]\"" << 5 << 1;
    QTest::newRow("color5 product") << "color5" << "\"[连接%1]\"" << 5 << 1;
    QTest::newRow("color5 layer") << "color5" << "[颜色%1]" << 5 << 1;
    QTest::newRow("zoom12 picture") << "zoom12" << "\"[图片%1]\"" << 12 << 2;
    QTest::newRow("zoom12 product") << "zoom12" << "\"[连接%1]\"" << 12 << 1;
    QTest::newRow("zoom12 title") << "zoom12" << "[标题%1]" << 12 << 1;
    QTest::newRow("zoom12 price") << "zoom12" << "[价格%1]" << 12 << 1;
    QTest::newRow("zoom12 sold") << "zoom12" << "[数量%1]" << 12 << 1;
    // 仿聚划算 has a single item, so its placeholders carry the fixed numeral 一 and last is 1; the
    // product address appears twice.
    QTest::newRow("groupbuy picture") << "groupbuy" << "\"[图片一]\"" << 1 << 1;
    QTest::newRow("groupbuy product") << "groupbuy" << "\"[连接一]\"" << 1 << 2;
    // Each fixed 仿聚划算 placeholder must occur exactly once in the template.
    for (const char *p : {"[产品标题]", "[商品原价]", "[打几折扣]", "[商品现价]", "[节约多少]", "[已售数量]"})
        QTest::newRow(qPrintable(QStringLiteral("groupbuy ") + QString::fromUtf8(p)))
            << "groupbuy" << QString::fromUtf8(p) << 1 << 1;
    // Colours and the opacity fill several places; what matters is only that they are there.
    for (const char *p : {"[背景色]", "[标题颜色]", "[价格颜色]", "[购买背景色]", "[购买颜色]", "[热销颜色]"})
        QTest::newRow(qPrintable(QStringLiteral("hot8 ") + QString::fromUtf8(p))) << "hot8" << QString::fromUtf8(p) << 1 << -1;
    QTest::newRow("color5 background") << "color5" << "[背景色]" << 1 << -1;
    // Unlike the colours, the opacity count is pinned: five places, one for each picture.
    QTest::newRow("color5 opacity") << "color5" << "[透明度]" << 1 << 5;
    QTest::newRow("zoom12 font colour") << "zoom12" << "[字体颜色]" << 1 << -1;
    QTest::newRow("zoom12 figure colour") << "zoom12" << "[价数颜色]" << 1 << -1;
}
// clang-format on

void SalesTest::placeholders()
{
    QFETCH(QString, id);
    QFETCH(QString, pattern);
    QFETCH(int, last);
    QFETCH(int, perItem);
    const Module &m = module(id);
    // The template is checked as stored, and the code generated from the defaults is checked for
    // leftovers.
    const QString tpl = templateText(m);
    const QString code = generateCode(m, defaultValues(m)).text;
    for (int k = 1; k <= last; ++k) {
        // For k = 2 the pattern "[标题%1]" becomes "[标题", then chineseNumeral(2), then "]"; patterns
        // without %1 are searched as given.
        const QString search = pattern.contains(QLatin1String("%1")) ? pattern.arg(chineseNumeral(k)) : pattern;
        // Rows with perItem -1 accept any positive count.
        if (perItem < 0)
            QVERIFY2(tpl.count(search) > 0, qPrintable(search));
        else
            QCOMPARE(tpl.count(search), perItem);
        // Some step must search for exactly this text, quotes and all; otherwise the placeholder
        // would reach the generated code untouched.
        const bool stepped
            = std::any_of(m.steps.cbegin(), m.steps.cend(), [&](const Step &s) { return s.search == search; });
        QVERIFY2(stepped, qPrintable(search));
        // With the defaults filled in, not one occurrence may be left over.
        QCOMPARE(code.count(search), 0);
    }
}

// clang-format off
void SalesTest::colourDefaults_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("label");
    // The stored colour number is laid out with blue in the high byte: 10124794 is 0x9A7DFA, and
    // read as blue 9A, green 7D, red FA it gives #FA7D9A.
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("hex");

    const QString colours = QStringLiteral("颜色与其他");
    QTest::newRow("hot8 background") << "hot8" << colours << "背景颜色:" << "16777215" << "#FFFFFF";
    QTest::newRow("hot8 title") << "hot8" << colours << "标题字体颜色:" << "0" << "#000000";
    QTest::newRow("hot8 price") << "hot8" << colours << "价格字体颜色:" << "0" << "#000000";
    // Worked case of the byte order: 255 in the 12图放大 figures row is red alone, shown as #FF0000.
    QTest::newRow("hot8 buy background") << "hot8" << colours << "购买背景颜色:" << "10124794" << "#FA7D9A";
    QTest::newRow("hot8 buy text") << "hot8" << colours << "购买字体颜色:" << "16777215" << "#FFFFFF";
    QTest::newRow("hot8 heading") << "hot8" << colours << "热销颜色:" << "0" << "#000000";
    const char *layer = "鼠标经过显示颜色:";
    QTest::newRow("color5 layer 1") << "color5" << "图片一" << layer << "16737792" << "#0066FF";
    QTest::newRow("color5 layer 2") << "color5" << "图片二" << layer << "3381504" << "#009933";
    QTest::newRow("color5 layer 3") << "color5" << "图片三" << layer << "65535" << "#FFFF00";
    QTest::newRow("color5 layer 4") << "color5" << "图片四" << layer << "26316" << "#CC6600";
    QTest::newRow("color5 layer 5") << "color5" << "图片五" << layer << "204" << "#CC0000";
    // An empty tab selects the field below the tabs.
    QTest::newRow("color5 background") << "color5" << "" << "背景颜色:" << "16777215" << "#FFFFFF";
    QTest::newRow("zoom12 font") << "zoom12" << "" << "字体颜色:" << "0" << "#000000";
    QTest::newRow("zoom12 figures") << "zoom12" << "" << "价格与数量颜色:" << "255" << "#FF0000";
}
// clang-format on

void SalesTest::colourDefaults()
{
    QFETCH(QString, id);
    QFETCH(QString, tab);
    QFETCH(QString, label);
    QFETCH(QString, decimal);
    QFETCH(QString, hex);
    const Module &m = module(id);
    const Field *f = fieldAt(m, tab, label);
    QVERIFY(f);
    // Only colour fields carry both a decimal value and a hex value.
    QCOMPARE(f->kind, FieldKind::Colour);
    const Values v = defaultValues(m);
    // The decimal text is stored under the field's name and the #RRGGBB text under its hexName.
    QCOMPARE(v.value(f->name), decimal);
    QCOMPARE(v.value(f->hexName), hex);
}

// One field changed from the defaults, then generated: what the code must and
// must not contain. Covers quoting, step order and values shown as typed.
// clang-format off
void SalesTest::substitution_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The exact number of occurrences of expected in the generated code.
    QTest::addColumn<int>("times");

    // An empty label generates the defaults. Default prices run 118 … 188, so
    // each appears in exactly one price line.
    for (int k = 1; k <= 8; ++k) {
        // The trailing "<" ties the number to the end of the heading text. Prices come from 108 +
        // 10k, so k = 1 gives 118 and k = 8 gives 188.
        QTest::addRow("hot8 heading %d", k) << "hot8" << "" << "" << ""
                                            << QStringLiteral("热销推荐 No.%1<").arg(k) << 1;
        QTest::addRow("hot8 default price %d", k) << "hot8" << "" << "" << ""
                                                  << QStringLiteral("一口价：%1元").arg(108 + 10 * k) << 1;
    }
    // With default addresses, every one of the eight items shows its address as link text.
    QTest::newRow("hot8 default address text") << "hot8" << "" << "" << ""
                                               << "color: #FA7D9A; list-style: none;\">https://" << 8;
    // An item's address fills three places: two inside href quotes and one as shown text. Emptying
    // it gives href="" twice and an empty list item once.
    QTest::newRow("hot8 empty address stays quoted")
        << "hot8" << "宝贝一" << "宝贝连接:" << "" << "href=\"\" target" << 2;
    QTest::newRow("hot8 empty address shows no text")
        << "hot8" << "宝贝一" << "宝贝连接:" << "" << "color: #FA7D9A; list-style: none;\"></li>" << 1;
    // Both picture places of an item sit in data-ks-lazyload, so an empty picture leaves two empty
    // quoted values.
    QTest::newRow("hot8 empty picture stays quoted")
        << "hot8" << "宝贝三" << "图片连接:" << "" << "data-ks-lazyload=\"\"" << 2;
    // The step searches the placeholder with its quotes and puts the value back inside one pair of
    // quotes, so none are doubled.
    QTest::newRow("hot8 address inside quotes once")
        << "hot8" << "宝贝二" << "宝贝连接:" << "http://a.cn/2" << "href=\"http://a.cn/2\"" << 2;
    // Text typed into a title is still searched by later steps: "[价格二]" meets the price step of
    // item two and becomes its default 128.
    QTest::newRow("hot8 title meets later price step")
        << "hot8" << "宝贝一" << "宝贝标题:" << "买[价格二]送" << "买128送" << 1;
    // The title steps have already run when the price is filled in, so "[标题二]" in a price stays as
    // typed.
    QTest::newRow("hot8 price does not meet earlier title step")
        << "hot8" << "宝贝一" << "宝贝价格:" << "[标题二]" << "一口价：[标题二]元" << 1;

    QTest::newRow("color5 empty product address")
        << "color5" << "图片四" << "产品连接:" << "" << "href=\"\"" << 1;
    // The opacity step runs after the picture step, so the placeholder inside a picture address
    // becomes the default opacity, 50.
    QTest::newRow("color5 picture meets opacity step")
        << "color5" << "图片二" << "图片连接:" << "p[透明度].jpg" << "p50.jpg" << 1;

    // Same step order in 12图放大: "[价格二]" in a title becomes product two's default price, 98.
    QTest::newRow("zoom12 title meets later price step")
        << "zoom12" << "产品一" << "宝贝标题:" << "[价格二]元" << "98元" << 1;
    QTest::newRow("zoom12 sold does not meet earlier title step")
        << "zoom12" << "产品一" << "已售:" << "[标题二]" << "[标题二]" << 1;
    // The picture address of product twelve fills its two quoted places.
    QTest::newRow("zoom12 picture twice") << "zoom12" << "产品十二" << "图片连接:" << "http://p/12"
                                          << "\"http://p/12\"" << 2;

    // The discount is written exactly as typed, with no reformatting.
    QTest::newRow("groupbuy discount as typed")
        << "groupbuy" << "" << "宝贝折扣:" << "8.5" << "width=\"70\">8.5</td>" << 1;
    // The current price is used without any check and leaves the list price alone, which keeps its
    // default 99.00.
    QTest::newRow("groupbuy price not checked")
        << "groupbuy" << "" << "宝贝现价:" << "12.34" << "￥12.34" << 1;
    QTest::newRow("groupbuy list price kept")
        << "groupbuy" << "" << "宝贝现价:" << "12.34" << "99.00" << 1;
    QTest::newRow("groupbuy participants")
        << "groupbuy" << "" << "参团人数:" << "1234" << "1234</span>人参加团购，你在等什么？" << 1;
    // The saving text is searched by the later sold-count step, so "[已售数量]" becomes the default
    // sold count, 668.
    QTest::newRow("groupbuy participants after saving")
        << "groupbuy" << "" << "购后节约:" << "省[已售数量]" << "省668" << 1;
}
// clang-format on

void SalesTest::substitution()
{
    QFETCH(QString, id);
    QFETCH(QString, tab);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(int, times);
    const Module &m = module(id);
    Values v = defaultValues(m);
    if (!label.isEmpty()) {
        const Field *f = fieldAt(m, tab, label);
        QVERIFY(f);
        // Only the chosen field changes from the defaults; test::typeIn enters the value the way
        // the named field takes input.
        test::typeIn(m, v, f->name, value);
    }
    const Outcome code = generateCode(m, v);
    // Generation must succeed before its text is counted.
    QVERIFY(code.ok());
    QCOMPARE(code.text.count(expected), times);
}

// Which line of the data file carries a field, found by writing a marker into
// the field and exporting.
// clang-format off
void SalesTest::dataFileOrder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("label");
    // The 1-based line of the exported data file expected to hold the field.
    QTest::addColumn<int>("line");

    const char *title = "宝贝标题:", *picture = "图片连接:", *address = "宝贝连接:", *price = "宝贝价格:";
    QTest::newRow("hot8 1 title") << "hot8" << "宝贝一" << title << 1;
    QTest::newRow("hot8 1 picture") << "hot8" << "宝贝一" << picture << 2;
    QTest::newRow("hot8 1 address") << "hot8" << "宝贝一" << address << 3;
    QTest::newRow("hot8 1 price") << "hot8" << "宝贝一" << price << 4;
    QTest::newRow("hot8 2 price") << "hot8" << "宝贝二" << price << 5;
    QTest::newRow("hot8 2 address") << "hot8" << "宝贝二" << address << 6;
    QTest::newRow("hot8 2 picture") << "hot8" << "宝贝二" << picture << 7;
    QTest::newRow("hot8 2 title") << "hot8" << "宝贝二" << title << 8;
    QTest::newRow("hot8 5 address") << "hot8" << "宝贝五" << address << 18;
    QTest::newRow("hot8 8 price") << "hot8" << "宝贝八" << price << 29;
    QTest::newRow("hot8 8 title") << "hot8" << "宝贝八" << title << 32;
    QTest::newRow("hot8 background") << "hot8" << "颜色与其他" << "背景颜色:" << 33;
    QTest::newRow("hot8 buy background") << "hot8" << "颜色与其他" << "购买背景颜色:" << 36;
    QTest::newRow("hot8 heading colour") << "hot8" << "颜色与其他" << "热销颜色:" << 38;

    const char *product = "产品连接:";
    QTest::newRow("color5 1 picture") << "color5" << "图片一" << picture << 1;
    QTest::newRow("color5 1 product") << "color5" << "图片一" << product << 2;
    QTest::newRow("color5 2 product") << "color5" << "图片二" << product << 3;
    QTest::newRow("color5 2 picture") << "color5" << "图片二" << picture << 4;
    QTest::newRow("color5 5 product") << "color5" << "图片五" << product << 9;
    QTest::newRow("color5 5 picture") << "color5" << "图片五" << picture << 10;
    QTest::newRow("color5 1 layer") << "color5" << "图片一" << "鼠标经过显示颜色:" << 11;
    QTest::newRow("color5 5 layer") << "color5" << "图片五" << "鼠标经过显示颜色:" << 15;
    QTest::newRow("color5 background") << "color5" << "" << "背景颜色:" << 16;
    QTest::newRow("color5 opacity") << "color5" << "" << "鼠标经过显示颜色透明度:" << 17;

    QTest::newRow("zoom12 1 picture") << "zoom12" << "产品一" << picture << 1;
    QTest::newRow("zoom12 1 product") << "zoom12" << "产品一" << product << 2;
    QTest::newRow("zoom12 1 price") << "zoom12" << "产品一" << "价格:" << 3;
    QTest::newRow("zoom12 1 sold") << "zoom12" << "产品一" << "已售:" << 4;
    QTest::newRow("zoom12 1 title") << "zoom12" << "产品一" << title << 5;
    QTest::newRow("zoom12 12 picture") << "zoom12" << "产品十二" << picture << 56;
    QTest::newRow("zoom12 12 title") << "zoom12" << "产品十二" << title << 60;
    QTest::newRow("zoom12 font") << "zoom12" << "" << "字体颜色:" << 61;
    QTest::newRow("zoom12 figures") << "zoom12" << "" << "价格与数量颜色:" << 62;

    // 仿聚划算 stores its eight fields on eight lines, starting with the participants.
    QTest::newRow("groupbuy participants") << "groupbuy" << "" << "参团人数:" << 1;
    QTest::newRow("groupbuy saving") << "groupbuy" << "" << "购后节约:" << 2;
    QTest::newRow("groupbuy title") << "groupbuy" << "" << title << 3;
    QTest::newRow("groupbuy picture") << "groupbuy" << "" << picture << 4;
    QTest::newRow("groupbuy address") << "groupbuy" << "" << address << 5;
    QTest::newRow("groupbuy list price") << "groupbuy" << "" << "宝贝原价:" << 6;
    QTest::newRow("groupbuy discount") << "groupbuy" << "" << "宝贝折扣:" << 7;
    QTest::newRow("groupbuy current price") << "groupbuy" << "" << "宝贝现价:" << 8;
}
// clang-format on

void SalesTest::dataFileOrder()
{
    QFETCH(QString, id);
    QFETCH(QString, tab);
    QFETCH(QString, label);
    QFETCH(int, line);
    const Module &m = module(id);
    const Field *f = fieldAt(m, tab, label);
    QVERIFY(f);
    Values v = defaultValues(m);
    // The marker suits the field's kind: a decimal colour number, a value from the opacity list,
    // or plain text.
    const QString marker = f->kind == FieldKind::Colour  ? QStringLiteral("7654321")
                           : f->kind == FieldKind::Combo ? QStringLiteral("70")
                                                         : QStringLiteral("标记");
    test::typeIn(m, v, f->name, marker);
    const QStringList lines = exportLines(m, v);
    // 12图放大 alone stores the #RRGGBB text of its colours.
    const QString stored
        = id == QLatin1String("zoom12") && f->kind == FieldKind::Colour ? colourToHex(7654321) : marker;
    // indexOf gives -1 when the line is missing, which becomes 0 and never equals an expected line
    // number.
    QCOMPARE(lines.indexOf(stored) + 1, line);
    // The marker must sit on one line only, so no other field lands on the same text by chance.
    QCOMPARE(lines.count(stored), 1);

    // Reading the file back puts the value into the same field.
    Values back = defaultValues(m);
    QVERIFY(test::importInto(m, back, lines));
    // A 12图放大 colour line is read back into the hex value; every other field is read back into its
    // name.
    QCOMPARE(back.value(f->kind == FieldKind::Colour && id == QLatin1String("zoom12") ? f->hexName : f->name), stored);
}

// clang-format off
void SalesTest::lineCountRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    const struct {
        const char *id;
        int lines;
    } modules[] = {{"hot8", 38}, {"color5", 17}, {"zoom12", 63}, {"groupbuy", 8}};
    for (const auto &mod : modules) {
        // Each module is tried one line short, exact, and one line over; only the exact count may
        // be accepted.
        QTest::addRow("%s %d", mod.id, mod.lines - 1) << mod.id << mod.lines - 1 << false;
        QTest::addRow("%s %d", mod.id, mod.lines) << mod.id << mod.lines << true;
        QTest::addRow("%s %d", mod.id, mod.lines + 1) << mod.id << mod.lines + 1 << false;
    }
}
// clang-format on

void SalesTest::lineCountRefused()
{
    QFETCH(QString, id);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    const Module &m = module(id);
    const QString path = m_dir.filePath(QStringLiteral("%1-%2.clc").arg(id).arg(count));
    // Every line holds "9", so only the number of lines can decide the result.
    QVERIFY(writeDataFile(path, linesOf(count, QStringLiteral("9"))));
    Values v = defaultValues(m);
    const Values before = v;
    QCOMPARE(test::importInto(m, v, path), accepted ? ImportStatus::Ok : ImportStatus::Refused);
    // A refused import must leave every value as it was before.
    if (!accepted)
        QCOMPARE(v, before);
}

// The page of each module: its controls and start state, an export through its
// own button, a refused import and a good one.
// clang-format off
void SalesTest::pageRoundTrip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("exportIndex");
    QTest::addColumn<int>("importIndex");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("tabControl");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("refusal");

    // Buttons are found as the module's buttonArray name with an index; 5图变色 swaps the export and
    // import indexes, and index 2 is the copy button.
    QTest::newRow("hot8") << "hot8" << 3 << 4 << "RichTextBox7(0)" << "SSTab10"
                          << QStringList{"宝贝一", "宝贝二", "宝贝三", "宝贝四", "宝贝五", "宝贝六", "宝贝七",
                                         "宝贝八", "颜色与其他"}
                          << "" << "你导入的数据非8图热销推荐数据或数据已损坏！";
    QTest::newRow("color5") << "color5" << 4 << 3 << "RichTextBox5(0)" << "SSTab7"
                            << QStringList{"图片一", "图片二", "图片三", "图片四", "图片五"}
                            << "最佳分辨率为:228x468" << "你导入的数据非5图变色数据或数据已损坏！";
    QTest::newRow("zoom12") << "zoom12" << 3 << 4 << "RichTextBox6(0)" << "SSTab8"
                            << QStringList{"产品一", "产品二", "产品三", "产品四", "产品五", "产品六", "产品七",
                                           "产品八", "产品九", "产品十", "产品十一", "产品十二"}
                            << "图片最佳分辨率为:235x313" << "你导入的数据非12图变大数据或数据已损坏！";
    // 仿聚划算 has no tab control and no hint label, so both checks are skipped.
    QTest::newRow("groupbuy") << "groupbuy" << 3 << 4 << "RichTextBox9(0)" << "" << QStringList{} << ""
                              << "你导入的数据非仿聚划算团购模块数据或数据已损坏！";
}
// clang-format on

void SalesTest::pageRoundTrip()
{
    QFETCH(QString, id);
    QFETCH(int, exportIndex);
    QFETCH(int, importIndex);
    QFETCH(QString, codeBox);
    QFETCH(QString, tabControl);
    QFETCH(QStringList, tabs);
    QFETCH(QString, hint);
    QFETCH(QString, refusal);

    const Module &m = module(id);
    test::ScriptedDialogs dlg;
    ModulePage page(m);

    auto *code = page.findChild<QPlainTextEdit *>(codeBox);
    QVERIFY(code);
    QCOMPARE(code->toPlainText(), QStringLiteral("代码生成区"));
    auto *exportButton = page.findChild<QPushButton *>(QStringLiteral("%1(%2)").arg(m.buttonArray).arg(exportIndex));
    auto *importButton = page.findChild<QPushButton *>(QStringLiteral("%1(%2)").arg(m.buttonArray).arg(importIndex));
    auto *copyButton = page.findChild<QPushButton *>(QStringLiteral("%1(2)").arg(m.buttonArray));
    QVERIFY(exportButton && importButton && copyButton);
    QCOMPARE(exportButton->text(), QStringLiteral("导出"));
    QCOMPARE(importButton->text(), QStringLiteral("导入"));
    // Copy stays disabled until code has been generated; the check near the end confirms it
    // becomes enabled.
    QVERIFY(!copyButton->isEnabled());

    if (!tabControl.isEmpty()) {
        auto *tabWidget = page.findChild<QTabWidget *>(tabControl);
        QVERIFY(tabWidget);
        QStringList shown;
        for (int i = 0; i < tabWidget->count(); ++i)
            shown << tabWidget->tabText(i);
        QCOMPARE(shown, tabs);
    }
    if (!hint.isEmpty()) {
        const auto labels = page.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == hint; }));
    }

    // Every line gets a value of its own, goes out through the export button
    // and comes back into a fresh page through the import button.
    auto lineValue = [&m](const QString &name, int k) {
        const Field *f = m.field(name);
        if (f && f->kind == FieldKind::Colour)
            return f->name == name ? QString::number(1000 * k + k)
                                   : QStringLiteral("#1000%1").arg(k, 2, 10, QChar(u'0'));
        return QStringLiteral("值%1").arg(k);
    };
    // m.lines lists the field name behind each data-file line, in file order, so k is the 0-based
    // line.
    for (int k = 0; k < m.lines.size(); ++k)
        page.setText(m.lines.at(k), lineValue(m.lines.at(k), k));
    const QString path = m_dir.filePath(id + QStringLiteral("-page.clc"));
    // The scripted dialogs hand out queued paths, so the path is queued before the click that
    // opens the save dialog.
    dlg.files.push_back(path);
    exportButton->click();
    QCOMPARE(dlg.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(dlg.shown.last().title, QStringLiteral("保存文件"));
    // The export must write exactly the module's line count, the same count the import demands.
    QCOMPARE(CountLines(path), m.lineCount());

    ModulePage fresh(m);
    const QString first = m.lines.first();
    const QString longer = m_dir.filePath(id + QStringLiteral("-longer.clc"));
    // A file one line too long must be refused with the module's own message and title, leaving
    // the fresh page at its default text.
    QVERIFY(writeDataFile(longer, linesOf(m.lineCount() + 1)));
    dlg.files.push_back(longer);
    fresh.button(importIndex)->click();
    QCOMPARE(dlg.messages(), QStringList{refusal});
    QCOMPARE(dlg.shown.last().title, QStringLiteral("温馨提示！"));
    QCOMPARE(fresh.text(first), m.field(first)->defaultText);

    // The good file follows, through the open dialog, and each line's value must land back in its
    // own field.
    dlg.files.push_back(path);
    fresh.button(importIndex)->click();
    QCOMPARE(dlg.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(dlg.shown.last().title, QStringLiteral("打开文件"));
    for (int k = 0; k < m.lines.size(); ++k)
        QCOMPARE(fresh.text(m.lines.at(k)), lineValue(m.lines.at(k), k));

    // Action 1 generates the code on the first page, which enables copying and reports success.
    page.runAction(1);
    QVERIFY(copyButton->isEnabled());
    QCOMPARE(dlg.messages().last(), QStringLiteral("成功生成网页代码"));
    QVERIFY(code->toPlainText().contains(lineValue(first, 0)));
}

void SalesTest::color5Opacity()
{
    const Module &m = module(QStringLiteral("color5"));
    test::ScriptedDialogs dlg;
    ModulePage page(m);
    auto *combo = page.findChild<QComboBox *>(QStringLiteral("Combo6"));
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The opacity list runs from 10 to 100 in steps of 10, with 50 preselected.
    QCOMPARE(items, (QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
    QCOMPARE(combo->currentText(), QStringLiteral("50"));

    // Only the filter opacity follows the list; the standard opacity stays.
    combo->setCurrentText(QStringLiteral("100"));
    page.generate();
    QString code = page.codeBox()->toPlainText();
    // Each of the five pictures has one filter opacity, which follows the list, and one standard
    // opacity that stays at 0.7.
    QCOMPARE(code.count(QStringLiteral("opacity=100)")), 5);
    QCOMPARE(code.count(QStringLiteral("opacity: 0.7")), 5);

    // A value that is not in the list is shown as read and used.
    QStringList lines = exportLines(m, page.values());
    lines[16] = QStringLiteral("35");
    const QString path = m_dir.filePath(QStringLiteral("opacity35.clc"));
    QVERIFY(writeDataFile(path, lines));
    dlg.files.push_back(path);
    page.importData();
    QCOMPARE(combo->currentText(), QStringLiteral("35"));
    page.generate();
    code = page.codeBox()->toPlainText();
    QCOMPARE(code.count(QStringLiteral("opacity=35)")), 5);
    QCOMPARE(code.count(QStringLiteral("opacity: 0.7")), 5);
}

void SalesTest::zoom12StoresHexColours()
{
    const Module &m = module(QStringLiteral("zoom12"));
    test::ScriptedDialogs dlg;
    ModulePage page(m);
    const QString fresh = m_dir.filePath(QStringLiteral("zoom12-fresh.clc"));
    dlg.files.push_back(fresh);
    page.exportData();
    QStringList lines = *readDataFile(fresh);
    // A fresh export has 63 lines; the last three are the two hex colours and a note line.
    QCOMPARE(lines.size(), 63);
    QCOMPARE(lines.mid(60), (QStringList{"#000000", "#FF0000", "注意:修改数据会导致数据损坏!"}));

    // The imported #RRGGBB text reaches the code; swatch and decimal box stay.
    const Field *font = fieldAt(m, QString(), QStringLiteral("字体颜色:"));
    QVERIFY(font);
    auto *swatch = page.findChild<QLabel *>(font->swatchName);
    QVERIFY(swatch);
    const QString swatchStyle = swatch->styleSheet();
    lines[60] = QStringLiteral("#00FF00");
    lines[62] = QStringLiteral("别的说明");
    const QString edited = m_dir.filePath(QStringLiteral("zoom12-edited.clc"));
    QVERIFY(writeDataFile(edited, lines));
    dlg.files.push_back(edited);
    page.importData();
    // An empty message list means the edited file was accepted without any message.
    QVERIFY(dlg.messages().isEmpty());
    // The import changes only the hex value: the decimal box keeps 0 and the swatch keeps its
    // style.
    QCOMPARE(page.text(font->name), QStringLiteral("0"));
    QCOMPARE(swatch->styleSheet(), swatchStyle);
    page.generate();
    const QString code = page.codeBox()->toPlainText();
    // Every "color: [字体颜色]" place in the template takes the imported #00FF00, and the old #000000
    // appears nowhere.
    QCOMPARE(code.count(QStringLiteral("color: #00FF00")), templateText(m).count(QStringLiteral("color: [字体颜色]")));
    QCOMPARE(code.count(QStringLiteral("#000000")), 0);

    // The last line is carried, whatever it says, into the next export.
    const QString again = m_dir.filePath(QStringLiteral("zoom12-again.clc"));
    dlg.files.push_back(again);
    page.exportData();
    // The changed note read in by the import is written out again by the next export.
    QCOMPARE(readDataFile(again)->last(), QStringLiteral("别的说明"));
}

void SalesTest::zoom12PopupFollowsColumn()
{
    const Module &m = module(QStringLiteral("zoom12"));
    const QString code = generateCode(m, defaultValues(m)).text;
    // Popup alignment for the four columns of a row: the first opens to the left side, the middle
    // two centre, the last to the right.
    const QString alignments[]
        = {QStringLiteral("'offset':[32,-88],'points':['lc','lc']"),
           QStringLiteral("'offset':[0,0],'points':['cc','cc']"), QStringLiteral("'offset':[0,0],'points':['cc','cc']"),
           QStringLiteral("'offset':[-63,-88],'points':['rc','rc']")};
    // Products go four to a row, so (k - 1) % 4 is the column: k = 5 uses the left entry, k = 6
    // and 7 the centre, k = 8 the right.
    for (int k = 1; k <= 12; ++k) {
        // The cell class carries the product number padded to two digits, so k = 7 gives
        // hnlpm3a07.
        const QString cell = QStringLiteral("hnlpm3a%1").arg(k, 2, 10, QChar(u'0'));
        const QString config
            = QStringLiteral("'trigger':'.%1','align':{'node':'.%1',%2").arg(cell, alignments[(k - 1) % 4]);
        QVERIFY2(code.contains(config), qPrintable(cell));
    }
}

LANQI_WIDGET_TEST_MAIN(SalesTest)

#include "sales_test.moc"
