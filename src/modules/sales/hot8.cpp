// 8图热销推荐: a slide show of eight recommended products with a thumbnail strip.
//
// Boxes of Text19: product k (1-8) holds its title, picture address, product
// address and price in Text19(4k-4) … Text19(4k-1); the six colour pairs follow
// as decimal/hex pairs Text19(32)/(33) … Text19(42)/(43), with swatches
// Label37(0) … Label37(5) in the same order.
#include "engine/registry.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

// Builds the description of an eight-product slide-show module and registers it under "hot8".
// Every field, substitution step and data-file line names a box of the Text19 array, so the
// helpers here are the one place that maps a product and slot to a box index. Each product gets
// its own group of four fields, and a ninth group holds the six colour settings. Steps tie
// template placeholders to boxes, and `m.lines` fixes which boxes the data file holds and in what
// order.
QString box(int i) { return QStringLiteral("Text19(%1)").arg(i); }

enum Slot { Title, Picture, Address, Price };
// The slot is added to a base of four per product: the price of product 3 is 4*2+3 = Text19(11).
// Products 1-8 use 0 to 31, which leaves 32 onward free for the colours.
QString productBox(int k, Slot s) { return box(4 * (k - 1) + s); }

Module makeHot8()
{
    Module m = openModule({.id = QStringLiteral("hot8"),
                           .caption = QStringLiteral("8图热销推荐"),
                           .templateFile = QStringLiteral("hot8.html"),
                           .templateBox = QStringLiteral("RichTextBox7(1)"),
                           .codeBox = QStringLiteral("RichTextBox7(0)"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command26")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {6, QStringLiteral("SSTab4"), 2, 7};
    m.tabControl = QStringLiteral("SSTab10");

    const QStringList labels = {QStringLiteral("宝贝标题:"), QStringLiteral("图片连接:"), QStringLiteral("宝贝连接:"),
                                QStringLiteral("宝贝价格:")};
    for (int k = 1; k <= 8; ++k) {
        m.groups.append(Group{QStringLiteral("宝贝") + chineseNumeral(k), {}, {}, 1});
        // Indexed by `Slot`, so this list must keep the enum's order. The price default for
        // product 1 is 108+10 = 118.
        const QStringList defaults = {QStringLiteral("宝贝标题未添加，请选择宝贝并输入宝贝标题！"),
                                      samplePicture(k, QSize(310, 310)), sampleShop(k), QString::number(108 + 10 * k)};
        // Walks the enum values as integers and casts each back to `Slot`, so adding a slot after
        // `Price` needs a matching label and default.
        for (int s = Title; s <= Price; ++s) {
            Field f;
            f.name = productBox(k, Slot(s));
            f.label = labels.at(s);
            f.defaultText = defaults.at(s);
            f.group = k - 1;
            m.fields.append(f);
        }
    }
    // The eight product groups take indexes 0 to 7, so the group appended next is group 8.
    const int colourTab = 8;
    m.groups.append(Group{QStringLiteral("颜色与其他"), {}, {}, 1});

    // Captures `m` by reference, so every call appends straight into the module's steps.
    const auto step = [&m](const QString &search, int k, Slot s) {
        m.steps.append(Step{search, productBox(k, s), {}});
    };
    for (int k = 1; k <= 8; ++k)
        step(quoted(QStringLiteral("[图片%1]").arg(chineseNumeral(k))), k, Picture);
    for (int k = 1; k <= 8; ++k)
        step(QStringLiteral("[标题%1]").arg(chineseNumeral(k)), k, Title);
    for (int k = 1; k <= 8; ++k)
        step(quoted(QStringLiteral("[地址%1]").arg(chineseNumeral(k))), k, Address);
    for (int k = 1; k <= 8; ++k)
        step(QStringLiteral("[价格%1]").arg(chineseNumeral(k)), k, Price);

    struct ColourRow {
        const char16_t *label;
        const char16_t *decimal;
        const char16_t *placeholder;
    };
    const ColourRow colours[] = {
        {u"背景颜色:", u"16777215", u"[背景色]"},       {u"标题字体颜色:", u"0", u"[标题颜色]"},
        {u"价格字体颜色:", u"0", u"[价格颜色]"},        {u"购买背景颜色:", u"10124794", u"[购买背景色]"},
        {u"购买字体颜色:", u"16777215", u"[购买颜色]"}, {u"热销颜色:", u"0", u"[热销颜色]"},
    };
    for (int i = 0; i < 6; ++i) {
        const ColourRow &c = colours[i];
        // Colour i uses decimal box 32+2i, hex box 33+2i and swatch i. For example, colour 3 uses
        // Text19(38), Text19(39) and Label37(3).
        m.fields.append(colourField(QString::fromUtf16(c.label), box(32 + 2 * i), box(33 + 2 * i),
                                    QStringLiteral("Label37(%1)").arg(i), QString::fromUtf16(c.decimal), colourTab));
        // Substitution reads the odd, hex box of each pair.
        m.steps.append(Step{QString::fromUtf16(c.placeholder), box(33 + 2 * i), {}});
    }

    // The first product is written in its own order; every later one reverses it.
    m.lines << productBox(1, Title) << productBox(1, Picture) << productBox(1, Address) << productBox(1, Price);
    for (int k = 2; k <= 8; ++k)
        m.lines << productBox(k, Price) << productBox(k, Address) << productBox(k, Picture) << productBox(k, Title);
    // The data file keeps only the even, decimal box of each pair, so Text19(32), (34) … (42).
    for (int i = 0; i < 6; ++i)
        m.lines << box(32 + 2 * i);

    m.refusal = refusalFor(QStringLiteral("8图热销推荐"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("hot8", makeHot8);

} // namespace lanqi
