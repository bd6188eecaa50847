// 仿聚划算: today's group buy with price tag, saving, discount and the number
// of participants. Every figure is shown as typed; none is derived.
//
// Inputs are RichTextBox9(2) … RichTextBox9(9) in the order of the form:
// title, picture address, product address, list price, discount, current
// price, participants, saving. RichTextBox9(0) is the code box and
// RichTextBox9(1) the template.
#include "engine/registry.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("RichTextBox9(%1)").arg(i); }

enum Input { Title = 2, Picture, Address, ListPrice, Discount, CurrentPrice, Participants, Saving };

Module makeGroupbuy()
{
    Module m = openModule({.id = QStringLiteral("groupbuy"),
                           .caption = QStringLiteral("仿聚划算"),
                           .templateFile = QStringLiteral("groupbuy.html"),
                           .templateBox = box(1),
                           .codeBox = box(0),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command18")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {8, QStringLiteral("SSTab12"), 1, 8};

    struct Row {
        Input box;
        const char16_t *label;
        QString defaultText;
    };
    const Row rows[] = {
        {Title, u"宝贝标题:", QStringLiteral("岚栖聚划算头层牛皮潮鞋只赚人气不赚钱*限30个文字")},
        {Picture, u"图片连接:", samplePicture(60, QSize(450, 330))},
        {Address, u"宝贝连接:", sampleShop(60)},
        {ListPrice, u"宝贝原价:", QStringLiteral("99.00")},
        {Discount, u"宝贝折扣:", QStringLiteral("8.5")},
        {CurrentPrice, u"宝贝现价:", QStringLiteral("85.00")},
        {Participants, u"参团人数:", QStringLiteral("668")},
        {Saving, u"购后节约:", QStringLiteral("14.00")},
    };
    for (const Row &r : rows) {
        Field f;
        f.name = box(r.box);
        f.label = QString::fromUtf16(r.label);
        f.defaultText = r.defaultText;
        f.kind = FieldKind::MultiLine;
        m.fields.append(f);
    }

    m.steps = {Step{QStringLiteral("[产品标题]"), box(Title), {}},
               Step{quoted(QStringLiteral("[图片一]")), box(Picture), {}},
               Step{quoted(QStringLiteral("[连接一]")), box(Address), {}},
               Step{QStringLiteral("[商品原价]"), box(ListPrice), {}},
               Step{QStringLiteral("[打几折扣]"), box(Discount), {}},
               Step{QStringLiteral("[商品现价]"), box(CurrentPrice), {}},
               Step{QStringLiteral("[节约多少]"), box(Saving), {}},
               Step{QStringLiteral("[已售数量]"), box(Participants), {}}};

    // The data file leads with the two figures the form shows last.
    for (Input i : {Participants, Saving, Title, Picture, Address, ListPrice, Discount, CurrentPrice})
        m.lines << box(i);

    m.refusal = refusalFor(QStringLiteral("仿聚划算团购模块"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("groupbuy", makeGroupbuy);

} // namespace lanqi
