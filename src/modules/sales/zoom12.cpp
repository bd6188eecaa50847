// 12图放大: a grid of twelve pictures, each opening an enlarged card with
// title, price and number sold while the mouse rests on it.
//
// Boxes of Text18 are numbered so that line n of the data file is Text18(n-1):
// product k (1-12) holds picture address, product address, price, number sold
// and title in Text18(5k-5) … Text18(5k-1); the #RRGGBB boxes of the font and
// of the price-and-number colour are Text18(60) and Text18(61), the note box
// Text18(62); their decimal boxes are Text18(63) and Text18(64), with swatches
// Label39(0) and Label39(1).
#include "engine/registry.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text18(%1)").arg(i); }

enum Slot { Picture, Address, Price, Sold, Title };
QString productBox(int k, Slot s) { return box(5 * (k - 1) + s); }

Module makeZoom12()
{
    Module m = openModule({.id = QStringLiteral("zoom12"),
                           .caption = QStringLiteral("12图放大"),
                           .templateFile = QStringLiteral("zoom12.html"),
                           .templateBox = QStringLiteral("RichTextBox6(1)"),
                           .codeBox = QStringLiteral("RichTextBox6(0)"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command25")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {7, QStringLiteral("SSTab3"), 5, 6};
    m.tabControl = QStringLiteral("SSTab8");

    const QStringList labels = {QStringLiteral("图片连接:"), QStringLiteral("产品连接:"), QStringLiteral("价格:"),
                                QStringLiteral("已售:"), QStringLiteral("宝贝标题:")};
    const int sold[] = {200, 250, 280, 380, 320, 245, 380, 450, 410, 421, 854, 520};
    for (int k = 1; k <= 12; ++k) {
        m.groups.append(Group{QStringLiteral("产品") + chineseNumeral(k), {}, {}, 1});
        const QStringList defaults
            = {samplePicture(40 + k, QSize(235, 313)), sampleShop(k), QString::number(78 + 10 * k),
               QString::number(sold[k - 1]), QStringLiteral("标定标题名称20字以内")};
        for (int s = Picture; s <= Title; ++s) {
            Field f;
            f.name = productBox(k, Slot(s));
            f.label = labels.at(s);
            f.defaultText = defaults.at(s);
            f.group = k - 1;
            if (s == Picture)
                f.hint = QStringLiteral("图片最佳分辨率为:235x313");
            m.fields.append(f);
        }
    }

    m.fields.append(colourField(QStringLiteral("字体颜色:"), box(63), box(60), QStringLiteral("Label39(0)"),
                                QStringLiteral("0"), -1));
    m.fields.append(colourField(QStringLiteral("价格与数量颜色:"), box(64), box(61), QStringLiteral("Label39(1)"),
                                QStringLiteral("255"), -1));
    Field note;
    note.name = box(62);
    note.kind = FieldKind::Hidden;
    note.defaultText = QStringLiteral("注意:修改数据会导致数据损坏!");
    m.fields.append(note);

    const auto steps = [&m](const QString &pattern, Slot s) {
        for (int k = 1; k <= 12; ++k)
            m.steps.append(Step{pattern.arg(chineseNumeral(k)), productBox(k, s), {}});
    };
    steps(quoted(QStringLiteral("[图片%1]")), Picture);
    steps(quoted(QStringLiteral("[连接%1]")), Address);
    steps(QStringLiteral("[标题%1]"), Title);
    steps(QStringLiteral("[价格%1]"), Price);
    steps(QStringLiteral("[数量%1]"), Sold);
    m.steps.append(Step{QStringLiteral("[字体颜色]"), box(60), {}});
    m.steps.append(Step{QStringLiteral("[价数颜色]"), box(61), {}});

    // This file keeps the #RRGGBB texts, so an import reaches the generated
    // colours without touching the swatches or the decimal boxes.
    for (int n = 0; n < 63; ++n)
        m.lines << box(n);

    m.refusal = refusalFor(QStringLiteral("12图变大"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("zoom12", makeZoom12);

} // namespace lanqi
