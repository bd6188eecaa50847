// 固定背景: one style rule that gives the shop page a fixed background picture.
// No preview: the rule only shows on the shop page itself.
#include "engine/registry.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

// Element i of the RichTextBox13 array. This module uses 0 to 2 for its inputs, 3 for the template
// and 4 for the generated code.
QString box(int i) { return QStringLiteral("RichTextBox13(%1)").arg(i); }

Module makeFixedBackground()
{
    // Only Generate and Copy are offered. The template fixedbg.css is held in box 3 and the code
    // is written to box 4.
    Module m = openModule({.id = QStringLiteral("fixedbg"),
                           .caption = QStringLiteral("固定背景"),
                           .templateFile = QStringLiteral("fixedbg.css"),
                           .templateBox = box(3),
                           .codeBox = box(4),
                           .buttonArray = QStringLiteral("Command35")},
                          {{QStringLiteral("生成代码"), Action::Generate}, {QStringLiteral("复制代码"), Action::Copy}});
    // Index 1 of SSTab16, between shopsign at 0 and marquee at 2, which use the same first two
    // values.
    m.placement = {9, QStringLiteral("SSTab16"), 1};
    // The second frame has no fields, since every field below sets group 0. It only carries the
    // two tutorial lines.
    m.groups
        = {Group{QStringLiteral("背景设置")},
           Group{QStringLiteral("试用教程"),
                 {},
                 {QStringLiteral("1:装修后台→装修→样式编辑→背景设置→页面设置→页面背景色后的显示勾去掉"),
                  QStringLiteral("2:装修后台→装修→页面管理→导航栏编辑→显示设置→拷贝代码进去→按确定→点预览查看效果")}}};

    Field picture;
    picture.name = box(0);
    picture.label = QStringLiteral("图片地址:");
    picture.defaultText = QStringLiteral("请输入图片地址");
    picture.size = {520, -1};
    picture.group = 0;

    Field position;
    position.name = box(1);
    position.kind = FieldKind::Choice;
    position.choiceStyle = ChoiceStyle::Options;
    // Captions and values pair by index: 居顶 gives top and 居中 gives center. The default top matches
    // the first option.
    position.items = {QStringLiteral("居顶"), QStringLiteral("居中")};
    position.choiceValues = {QStringLiteral("top"), QStringLiteral("center")};
    position.optionNames = {QStringLiteral("Option5(0)"), QStringLiteral("Option5(1)")};
    position.defaultText = QStringLiteral("top");
    position.group = 0;

    Field repeat;
    repeat.name = box(2);
    repeat.kind = FieldKind::Choice;
    repeat.choiceStyle = ChoiceStyle::Check;
    // A check box with one caption but two values. The default no-repeat is the first value and
    // repeat the second.
    repeat.items = {QStringLiteral("平铺")};
    repeat.choiceValues = {QStringLiteral("no-repeat"), QStringLiteral("repeat")};
    repeat.widgetName = QStringLiteral("Check1");
    repeat.defaultText = QStringLiteral("no-repeat");
    repeat.group = 0;

    m.fields << picture << position << repeat;
    // The picture box must pass the link-format check, or the message is shown with the given
    // title.
    m.requirements << Requirement{box(0), Check::LinkFormat, QStringLiteral("请检查你输入的图片链接格式是否正确！"),
                                  QStringLiteral("温馨提示！")};
    // Each bracketed placeholder in the template takes the value of the box named with it. [平铺]
    // gets the repeat value from box 2 and [置居] the position from box 1.
    m.steps << Step{QStringLiteral("[图片连接]"), box(0), {}} << Step{QStringLiteral("[平铺]"), box(2), {}}
            << Step{QStringLiteral("[置居]"), box(1), {}};
    m.generatedMessage = QStringLiteral("成功生成模块代码");
    m.copiedMessage = QStringLiteral("成功复制模块代码");
    return m;
}

} // namespace

// Registers at static initialisation under the same id that catalogueIds lists.
LANQI_REGISTER_MODULE("fixedbg", makeFixedBackground);

} // namespace lanqi
