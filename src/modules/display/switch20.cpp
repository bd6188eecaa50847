// 20图切换: one large picture cycling through twenty products, beside a grid of
// the same twenty pictures as thumbnails.
#include "engine/registry.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text13(%1)").arg(i); }

// Row k's placeholders end in the k-th letter: A for row 1 … T for row 20.
QChar rowLetter(int k) { return QChar(u'A' + k - 1); }

Module makeSwitch20()
{
    Module m = openModule({.id = QStringLiteral("switch20"),
                           .caption = QStringLiteral("20图切换"),
                           .templateFile = QStringLiteral("switch20.html"),
                           .templateBox = QStringLiteral("Text13(40)"),
                           .codeBox = QStringLiteral("RichTextBox1(3)"),
                           .codeBoxInitial = QStringLiteral("最佳图片尺寸为：宽420/高615"),
                           .buttonArray = QStringLiteral("Command14")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    m.placement = {7, QStringLiteral("SSTab3"), 2, 2};
    // One untitled group: the forty boxes sit straight on the module's tab, a
    // picture box and its product box side by side on each row.
    m.groups.append(Group{QString(), QString(), {}, 2});
    for (int k = 1; k <= 20; ++k) {
        Field picture;
        picture.name = box(k - 1);
        picture.label = QStringLiteral("图片连接%1:").arg(k);
        picture.defaultText = samplePicture(k, QSize(420, 615));
        picture.group = 0;
        Field product;
        product.name = box(k + 19);
        product.label = QStringLiteral("产品连接%1:").arg(k);
        product.defaultText = sampleShop(k);
        product.group = 0;
        m.fields << picture << product;
    }
    // Product addresses before pictures, always: an address that happens to hold
    // a picture placeholder is rewritten by the later step, so the order shows.
    for (int k = 1; k <= 20; ++k)
        m.steps.append(Step{QStringLiteral("产品连接") + rowLetter(k), box(k + 19), {}});
    for (int k = 1; k <= 20; ++k)
        m.steps.append(Step{QStringLiteral("图片连接") + rowLetter(k), box(k - 1), {}});
    for (int i = 0; i < 40; ++i)
        m.lines.append(box(i));
    m.refusal = refusalFor(QStringLiteral("20图切换大图"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("switch20", makeSwitch20);

} // namespace lanqi
