// 套餐搭配 青色玫红: a 750 × 330 block offering two products as a bundle, with
// each product's picture, title and price, the bundle price, the regular price
// struck through and the saving, over a background picture that carries the
// artwork and the buy button. The prices follow each other as the user types,
// and each product can be filled in from its item page.
//
// RichTextBox10(0) is the code box and RichTextBox10(1) the template; the
// inputs are RichTextBox10(2) … RichTextBox10(14).
#include "modules/other/combo.h"

#include "core/pricerules.h"
#include "engine/registry.h"
#include "framework/filedownload.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/standard.h"
#include "modules/other/combofill.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <optional>

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("RichTextBox10(%1)").arg(i); }

enum Input {
    Title1 = 2,
    Picture1,
    Address1,
    Title2,
    Picture2,
    Address2,
    BundleAddress,
    // The five price boxes, in the order of PriceBox.
    BundlePrice,
    RegularPrice,
    Saving,
    Price1,
    Price2,
    Material,
};

enum ButtonIndex { SaveMaterial = 5, Fill1 = 6, Fill2 = 7 };

std::optional<PriceBox> priceBoxOf(const QString &name)
{
    for (int b = 0; b < PriceBoxCount; ++b)
        if (name == box(BundlePrice + b))
            return PriceBox(b);
    return std::nullopt;
}

// A change of a price box sets the price boxes that follow from it.
void followPrices(Values &values, const QString &changed)
{
    const auto which = priceBoxOf(changed);
    if (!which)
        return;
    PriceTexts texts;
    for (int b = 0; b < PriceBoxCount; ++b)
        texts[b] = values.value(box(BundlePrice + b));
    runPriceRules(texts, *which);
    for (int b = 0; b < PriceBoxCount; ++b)
        values.insert(box(BundlePrice + b), texts[b]);
}

void setUp(ModulePage &page)
{
    // Typing the bundle price or the saving leaves the caret at the end of the
    // box, after the other one has followed.
    QObject::connect(&page, &ModulePage::boxEdited, &page, [&page](const QString &name) {
        const auto which = priceBoxOf(name);
        if (!which || !caretToEndAfterChange(*which))
            return;
        if (auto *edit = qobject_cast<QLineEdit *>(page.box(name)))
            edit->setCursorPosition(int(edit->text().size()));
    });
    new ComboFill(page, {{Fill1, box(Address1), box(Picture1), box(Price1), box(Title1)},
                         {Fill2, box(Address2), box(Picture2), box(Price2), box(Title2)}});
}

Button sideButton(int index, const QString &caption)
{
    Button b;
    b.index = index;
    b.caption = caption;
    b.inRow = false;
    return b;
}

PageHooks comboHooks()
{
    PageHooks hooks{.setup = setUp};
    // Always the built-in picture, not the box's text: the box may already
    // hold the user's own copy.
    hooks.buttons.insert(SaveMaterial, [](ModulePage &page) {
        FileDownload::start(QUrl(Settings::text(keys::ComboMaterial)), page.button(SaveMaterial));
    });
    for (const int fill : {Fill1, Fill2})
        hooks.buttons.insert(fill, [fill](ModulePage &page) {
            if (ComboFill *smart = ComboFill::of(page))
                smart->start(fill == Fill1 ? 0 : 1);
        });
    return hooks;
}

Module makeCombo()
{
    Module m = openModule({.id = QStringLiteral("combo"),
                           .caption = QStringLiteral("青色玫红"),
                           .templateFile = QStringLiteral("combo.html"),
                           .templateBox = box(1),
                           .codeBox = box(0),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command31")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("代码生成"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {5, QStringLiteral("SSTab13"), 1, 9};

    m.buttons << sideButton(SaveMaterial, QStringLiteral("另保存")) << sideButton(Fill1, QStringLiteral("智能填写"))
              << sideButton(Fill2, QStringLiteral("智能填写"));

    m.groups = {Group{{}, {}, {QStringLiteral("防止素材连接失效，请点另保存然后上传到自己的空间！")}}};

    // The form as the block looks: product 1 on the left (its price beside its
    // title), product 2 on the right, then the bundle address with the three
    // bundle figures, then the material.
    constexpr int Left = 1, Right = 6, Wide = 3;
    constexpr int PriceWidth = 64;
    struct Row {
        Input box;
        const char16_t *label;
        QString defaultText;
        GridCell cell;
        int width = -1;
        int sideButton = -1;
    };
    const Row rows[] = {
        {Title1, u"产品1标题:", QStringLiteral("宝贝一限字22个"), {0, Left}},
        {Price1, u"价格:", QStringLiteral("98"), {0, Left + 2}, PriceWidth},
        {Picture1, u"宝贝1图片:", samplePicture(70, QSize(220, 220)), {1, Left, 1, Wide}},
        {Address1, u"宝贝1连接:", sampleShop(70), {2, Left, 1, Wide}, -1, Fill1},
        {Title2, u"产品2标题:", QStringLiteral("宝贝一限字22个"), {0, Right}},
        {Price2, u"价格:", QStringLiteral("98"), {0, Right + 2}, PriceWidth},
        {Picture2, u"宝贝2图片:", samplePicture(71, QSize(220, 220)), {1, Right, 1, Wide}},
        {Address2, u"宝贝2连接:", sampleShop(71), {2, Right, 1, Wide}, -1, Fill2},
        {BundleAddress, u"套餐连接:", sampleShop(72), {3, Left, 1, Wide}},
        {BundlePrice, u"套餐价格:", QStringLiteral("88"), {3, Right}, PriceWidth},
        {RegularPrice, u"原价:", QStringLiteral("118"), {3, Right + 2}, PriceWidth},
        {Saving, u"节约:", QStringLiteral("30"), {3, Right + 4}, PriceWidth},
        {Material, u"素材连接:", Settings::text(keys::ComboMaterial), {4, Left, 1, Wide}, -1, SaveMaterial},
    };
    for (const Row &r : rows) {
        Field f;
        f.name = box(r.box);
        f.label = QString::fromUtf16(r.label);
        f.defaultText = r.defaultText;
        f.group = 0;
        f.cell = r.cell;
        f.size.setWidth(r.width);
        f.sideButton = r.sideButton;
        m.fields.append(f);
    }

    m.steps = {Step{quoted(QStringLiteral("[宝贝地址一]")), box(Address1), {}},
               Step{quoted(QStringLiteral("[宝贝地址二]")), box(Address2), {}},
               Step{quoted(QStringLiteral("[图片一]")), box(Picture1), {}},
               Step{quoted(QStringLiteral("[图片二]")), box(Picture2), {}},
               Step{QStringLiteral("[标题一]"), box(Title1), {}},
               Step{QStringLiteral("[标题二]"), box(Title2), {}},
               Step{QStringLiteral("[价格一]"), box(Price1), {}},
               Step{QStringLiteral("[价格二]"), box(Price2), {}},
               Step{quoted(QStringLiteral("[套餐地址]")), box(BundleAddress), {}},
               Step{QStringLiteral("[套餐价格]"), box(BundlePrice), {}},
               Step{QStringLiteral("[原价]"), box(RegularPrice), {}},
               Step{QStringLiteral("[节约]"), box(Saving), {}},
               Step{quoted(QStringLiteral("[素材]")), box(Material), {}}};

    // Everything but the material, in box order.
    for (int i = Title1; i <= Price2; ++i)
        m.lines << box(i);

    m.follow = followPrices;
    m.refusal = refusalFor(QStringLiteral("青色玫红套餐模块"));
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("combo", makeCombo);
LANQI_REGISTER_PAGE_HOOKS("combo", comboHooks);

} // namespace lanqi
