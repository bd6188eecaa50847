// 15图切换: a product card with title and price cycling through fifteen
// products, beside a grid of their pictures on a chosen background colour.
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text16(%1)").arg(i); }

// The box numbers follow the form's tab order, which runs backwards from the
// second product on.
struct ProductBoxes {
    int picture, address, title, price;
};

ProductBoxes productBoxes(int n)
{
    if (n == 1)
        return {0, 1, 2, 3};
    const int base = 4 * (n - 1);
    return {base + 3, base + 2, base + 1, base};
}

Module makeSwitch15()
{
    static const QStringList prices
        = {QStringLiteral("128"), QStringLiteral("138"), QStringLiteral("148"), QStringLiteral("158"),
           QStringLiteral("168"), QStringLiteral("178"), QStringLiteral("188"), QStringLiteral("189"),
           QStringLiteral("208"), QStringLiteral("228"), QStringLiteral("238"), QStringLiteral("248"),
           QStringLiteral("258"), QStringLiteral("268"), QStringLiteral("288")};

    Module m = openModule({.id = QStringLiteral("switch15"),
                           .caption = QStringLiteral("15图切换"),
                           .templateFile = QStringLiteral("switch15.html"),
                           .templateBox = QStringLiteral("RichTextBox4(1)"),
                           .codeBox = QStringLiteral("RichTextBox4(0)"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command23")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    m.placement = {7, QStringLiteral("SSTab3"), 3, 4};
    m.tabControl = QStringLiteral("SSTab6");

    QList<Step> pictures, addresses, titles, priceSteps;
    for (int n = 1; n <= 15; ++n) {
        const QString numeral = chineseNumeral(n);
        m.groups.append(Group{QStringLiteral("产品") + numeral, {}, {}, 2});
        const ProductBoxes b = productBoxes(n);
        auto add = [&](int element, const QString &label, const QString &value) {
            Field f;
            f.name = box(element);
            f.label = label;
            f.defaultText = value;
            f.group = n - 1;
            m.fields.append(f);
        };
        // Two by two: picture and address on top, title and price below; the
        // captions read the same on every tab.
        add(b.picture, QStringLiteral("图片连接一:"), samplePicture(n, QSize(310, 310)));
        add(b.address, QStringLiteral("产品连接一:"), sampleShop(n));
        add(b.title, QStringLiteral("产品标题:"), QStringLiteral("你还没有输入标题哦!"));
        add(b.price, QStringLiteral("产品价格:"), prices.at(n - 1));

        pictures.append(Step{quoted(QStringLiteral("[图片%1]").arg(numeral)), box(b.picture), {}});
        addresses.append(Step{quoted(QStringLiteral("[连接%1]").arg(numeral)), box(b.address), {}});
        titles.append(Step{QStringLiteral("[标题%1]").arg(numeral), box(b.title), {}});
        priceSteps.append(Step{QStringLiteral("[价格%1]").arg(numeral), box(b.price), {}});
    }
    m.fields.append(colourField(QStringLiteral("背景颜色:"), box(60), box(61), QStringLiteral("Label32(62)"),
                                QStringLiteral("16777215"), -1));
    m.fields.append(colourField(QStringLiteral("价格颜色:"), box(62), box(63), QStringLiteral("Label32(63)"),
                                QStringLiteral("0"), -1));

    m.steps << pictures << addresses << titles << priceSteps;
    m.steps.append(Step{quoted(QStringLiteral("[背景颜色]")), box(61), {}});
    m.steps.append(Step{QStringLiteral("[钱色]"), box(63), {}});

    // Element order, which is the form's order: the background colour number is
    // element 60 and its #RRGGBB box 61 is left out, then the price colour.
    for (int i = 0; i <= 60; ++i)
        m.lines.append(box(i));
    m.lines.append(box(62));
    m.refusal = refusalFor(QStringLiteral("15图切换大图"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("switch15", makeSwitch15);

} // namespace lanqi
