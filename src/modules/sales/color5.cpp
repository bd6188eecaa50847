// 5图变色: five pictures of different shapes, each covered by a coloured,
// half-transparent link layer while the mouse is over it.
//
// Boxes of Text17: picture k (1-5) holds its picture address in Text17(2k-2)
// and its product address in Text17(2k-1); its layer colour pair is
// Text17(8+2k)/Text17(9+2k) with swatch Label38(k-1); the background pair is
// Text17(20)/Text17(21) with swatch Label38(5).
#include "engine/registry.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text17(%1)").arg(i); }

QString pictureBox(int k) { return box(2 * k - 2); }
QString productBox(int k) { return box(2 * k - 1); }
QString layerBox(int k) { return box(8 + 2 * k); }
QString layerHex(int k) { return box(9 + 2 * k); }

Module makeColor5()
{
    Module m = openModule({.id = QStringLiteral("color5"),
                           .caption = QStringLiteral("5图变色"),
                           .templateFile = QStringLiteral("color5.html"),
                           .templateBox = QStringLiteral("RichTextBox5(1)"),
                           .codeBox = QStringLiteral("RichTextBox5(0)"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command24")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    m.placement = {7, QStringLiteral("SSTab3"), 4, 5};
    m.tabControl = QStringLiteral("SSTab7");

    // Each tile has its own shape, so each tab names the size its picture fits.
    const QStringList sizes = {QStringLiteral("228x468"), QStringLiteral("468x228"), QStringLiteral("228x228"),
                               QStringLiteral("228x228"), QStringLiteral("468x228")};
    const QStringList layerDefaults = {QStringLiteral("16737792"), QStringLiteral("3381504"), QStringLiteral("65535"),
                                       QStringLiteral("26316"), QStringLiteral("204")};
    for (int k = 1; k <= 5; ++k) {
        m.groups.append(Group{QStringLiteral("图片") + chineseNumeral(k), {}, {}, 1});
        Field picture;
        picture.name = pictureBox(k);
        picture.label = QStringLiteral("图片连接:");
        const QStringList size = sizes.at(k - 1).split(u'x');
        picture.defaultText = samplePicture(20 + k, QSize(size.at(0).toInt(), size.at(1).toInt()));
        picture.hint = QStringLiteral("最佳分辨率为:") + sizes.at(k - 1);
        picture.group = k - 1;
        m.fields.append(picture);
        Field product;
        product.name = productBox(k);
        product.label = QStringLiteral("产品连接:");
        product.defaultText = sampleShop(k);
        product.group = k - 1;
        m.fields.append(product);
        m.fields.append(colourField(QStringLiteral("鼠标经过显示颜色:"), layerBox(k), layerHex(k),
                                    QStringLiteral("Label38(%1)").arg(k - 1), layerDefaults.at(k - 1), k - 1));
    }

    m.fields.append(colourField(QStringLiteral("背景颜色:"), box(20), box(21), QStringLiteral("Label38(5)"),
                                QStringLiteral("16777215"), -1));
    Field opacity;
    opacity.name = QStringLiteral("Combo6");
    opacity.label = QStringLiteral("鼠标经过显示颜色透明度:");
    opacity.kind = FieldKind::Combo;
    for (int p = 10; p <= 100; p += 10)
        opacity.items << QString::number(p);
    opacity.defaultText = QStringLiteral("50");
    m.fields.append(opacity);

    for (int k = 1; k <= 5; ++k)
        m.steps.append(Step{quoted(QStringLiteral("[图片%1]").arg(chineseNumeral(k))), pictureBox(k), {}});
    for (int k = 1; k <= 5; ++k)
        m.steps.append(Step{quoted(QStringLiteral("[连接%1]").arg(chineseNumeral(k))), productBox(k), {}});
    for (int k = 1; k <= 5; ++k)
        m.steps.append(Step{QStringLiteral("[颜色%1]").arg(chineseNumeral(k)), layerHex(k), {}});
    m.steps.append(Step{QStringLiteral("[背景色]"), box(21), {}});
    m.steps.append(Step{QStringLiteral("[透明度]"), opacity.name, {}});

    // The first picture is written picture first; the other four product first.
    m.lines << pictureBox(1) << productBox(1);
    for (int k = 2; k <= 5; ++k)
        m.lines << productBox(k) << pictureBox(k);
    for (int k = 1; k <= 5; ++k)
        m.lines << layerBox(k);
    m.lines << box(20) << opacity.name;

    m.refusal = refusalFor(QStringLiteral("5图变色"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("color5", makeColor5);

} // namespace lanqi
