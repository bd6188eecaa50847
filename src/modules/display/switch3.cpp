// 3图切换: eight product tiles, each a slide of three pictures with thumbnails.
#include "engine/registry.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

// Names the Text14 array: elements 0 to 31 are the eight tiles' four boxes each, and 32 to 35 are
// the two colour pairs.
QString box(int i) { return QStringLiteral("Text14(%1)").arg(i); }

Module makeSwitch3()
{
    Module m = openModule({.id = QStringLiteral("switch3"),
                           .caption = QStringLiteral("3图切换"),
                           .templateFile = QStringLiteral("switch3.html"),
                           .templateBox = QStringLiteral("RichTextBox2(0)"),
                           .workBox = QStringLiteral("RichTextBox2(1)"),
                           .codeBox = QStringLiteral("RichTextBox2(2)"),
                           .codeBoxInitial = QStringLiteral("代码显示区"),
                           .buttonArray = QStringLiteral("Command16")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("代码生成"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    m.placement = {7, QStringLiteral("SSTab3"), 1, 1};
    // Each group becomes one tab of SSTab9, so each tile has a tab of its own.
    m.tabControl = QStringLiteral("SSTab9");
    // The same note is shown in every tile's group.
    const QStringList note
        = {QStringLiteral("展示图片非你空间图片,随时会无效!"), QStringLiteral("需要展示图片,请复制图片地址到IE上打开!"),
           QStringLiteral("然后另保存再传到你空间!"), QStringLiteral("这样能防止图片连接失效导致图片不显示!"),
           QStringLiteral("复制请用:CTRL+C     粘贴请用:CTRL+V")};
    const QStringList tabs
        = {QStringLiteral("宝贝一"), QStringLiteral("宝贝二"), QStringLiteral("宝贝三"), QStringLiteral("宝贝四"),
           QStringLiteral("宝贝五"), QStringLiteral("宝贝六"), QStringLiteral("宝贝七"), QStringLiteral("宝贝八")};
    const QStringList labels = {QStringLiteral("图片一:"), QStringLiteral("图片二:"), QStringLiteral("图片三:"),
                                QStringLiteral("产品地址:")};
    // Tile n uses boxes 4n - 4 to 4n - 1. Tile 3, for example, uses Text14(8) to Text14(11) for
    // "图片3A", "图片3B", "图片3C" and "地址3", with sample pictures 9, 10 and 11.
    for (int n = 1; n <= 8; ++n) {
        m.groups.append(Group{tabs.at(n - 1), {}, note, 1});
        const QStringList searches = {QStringLiteral("图片%1A").arg(n), QStringLiteral("图片%1B").arg(n),
                                      QStringLiteral("图片%1C").arg(n), QStringLiteral("地址%1").arg(n)};
        for (int j = 0; j < 4; ++j) {
            Field f;
            f.name = box(4 * n - 4 + j);
            f.label = labels.at(j);
            f.defaultText = j < 3 ? samplePicture(3 * n + j, QSize(230, 307)) : sampleShop(n);
            f.group = n - 1;
            m.fields.append(f);
            // The steps and lines follow box order, tile by tile, so lines covers elements 0 to 31
            // in sequence.
            m.steps.append(Step{searches.at(j), f.name, {}});
            m.lines.append(f.name);
        }
    }
    m.fields.append(colourField(QStringLiteral("背景颜色:"), box(32), box(33), QStringLiteral("Label30(18)"),
                                QStringLiteral("0"), -1));
    m.fields.append(colourField(QStringLiteral("小横条颜色:"), box(34), box(35), QStringLiteral("Label30(19)"),
                                QStringLiteral("16777215"), -1));
    // The colour steps read the second box of each pair (33 and 35), while lines keeps the first
    // (32 and 34).
    m.steps.append(Step{QStringLiteral("背景颜色"), box(33), {}});
    m.steps.append(Step{QStringLiteral("小横条颜色"), box(35), {}});
    m.lines << box(32) << box(34);
    m.refusal = refusalFor(QStringLiteral("3图切换"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("switch3", makeSwitch3);

} // namespace lanqi
