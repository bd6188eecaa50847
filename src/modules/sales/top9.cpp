// TOP9热销榜: nine best sellers as a carousel of ranked slides above a strip of
// thumbnails between two arrow pictures.
//
// Text15 numbering follows the data file, so box i is line i + 1 for every
// product field: field f (picture, product, favourites, title, tag, price, sold,
// favourites count) of product k is Text15(9f + k - 1), 0 to 71. The colour
// pairs follow as decimal and #RRGGBB side by side, Text15(72, 73) background,
// (74, 75) text, (76, 77) buy button, (78, 79) favourite button, (80, 81) tag,
// with the swatches Label31(0) to Label31(4) in the same order. The three
// materials are Text15(82) to Text15(84).
#include "core/settings.h"
#include "engine/registry.h"
#include "framework/filedownload.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

#include <QUrl>

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text15(%1)").arg(i); }

constexpr int ProductFields = 8;
constexpr int Products = 9;
constexpr int FirstColour = ProductFields * Products; // 72
constexpr int FirstMaterial = FirstColour + 10;       // 82

QString favouritesAddress(int k)
{
    return QStringLiteral("https://favorite.taobao.com/popup/add_collection_2.htm?id=5208%1&itemtype=1"
                          "&is_tmall=0&is_lp=0&is_taohua=0")
        .arg(31000 + k);
}

struct ColourRow {
    const char16_t *label;
    const char16_t *decimal;
};

struct MaterialRow {
    const char16_t *label;
    const char16_t *hint;
    const char16_t *search;
    SettingKey sampleKey;
};

const MaterialRow materials[] = {
    {u"素材一[左箭头]:", u"最佳分辨率:22x84", u"[左箭头]", keys::Top9LeftArrow},
    {u"素材二[右箭头]:", u"最佳分辨率:22x84", u"[右箭头]", keys::Top9RightArrow},
    {u"素材三[购物车]:", u"最佳分辨率:55x47", u"[购物车]", keys::Top9Cart},
};

Module makeTop9()
{
    Module m = openModule(
        {.id = QStringLiteral("top9"),
         .caption = QStringLiteral("TOP9热销榜"),
         .templateFile = QStringLiteral("top9.html"),
         .templateBox = QStringLiteral("RichTextBox3(1)"),
         .codeBox = QStringLiteral("RichTextBox3(0)"),
         .codeBoxInitial = QStringList{QStringLiteral("温馨提示！"),
                                       QStringLiteral("因淘宝禁止外链图片，部分素材已经引回本店图片空间！"),
                                       QStringLiteral("如亲在使用模块的时候出现不能使用他人空间图片，"
                                                      "请检查素材是否从自己空间引用！")}
                               .join(u'\n'),
         .buttonArray = QStringLiteral("Command17")},
        {{QStringLiteral("预览效果"), Action::Preview},
         {QStringLiteral("生成代码"), Action::Generate},
         {QStringLiteral("复制代码"), Action::Copy},
         {QStringLiteral("导入数据"), Action::Import},
         {QStringLiteral("导出数据"), Action::Export}});
    m.placement = {6, QStringLiteral("SSTab4"), 1, 3};
    m.tabControl = QStringLiteral("SSTab5");

    // Product fields, in the order of the substitution and of the data file.
    const QStringList labels = {QStringLiteral("图片连接:"), QStringLiteral("产品连接:"), QStringLiteral("收藏连接:"),
                                QStringLiteral("产品标题:"), QStringLiteral("H0T SALE:"), QStringLiteral("折扣价格:"),
                                QStringLiteral("30天售出:"), QStringLiteral("人气收藏:")};
    const QStringList searches
        = {QStringLiteral("图片连接"), QStringLiteral("产品连接"), QStringLiteral("收藏连接"), QStringLiteral("标题"),
           QStringLiteral("HOTSALE"),  QStringLiteral("价格"),     QStringLiteral("售出"),     QStringLiteral("人气")};
    const int prices[] = {38, 48, 58, 68, 78, 88, 98, 108, 118};
    const int sold[] = {108, 118, 128, 138, 148, 158, 168, 178, 198};
    const int favourites[] = {1150, 1280, 1358, 1420, 1480, 1560, 1580, 1598, 1888};

    for (int k = 1; k <= Products; ++k)
        m.groups.append(Group{QStringLiteral("设置产品") + chineseNumeral(k), {}, {}, 1});
    m.groups.append(Group{QStringLiteral("颜色与其他"),
                          {},
                          {QStringLiteral("素材图片请用“保存素材”保存到电脑,再上传到你自己的图片空间,"
                                          "然后把新地址填回上面的框里!"),
                           QStringLiteral("这样能防止图片连接失效导致素材不显示!")},
                          1});
    const int colourGroup = Products;

    // Laid out tab by tab, product by product; named and substituted field by field.
    QList<Field> productFields;
    for (int k = 1; k <= Products; ++k) {
        const QStringList defaults = {samplePicture(40 + k, QSize(310, 310)),
                                      sampleShop(k),
                                      favouritesAddress(k),
                                      QStringLiteral("2014新款%1.....").arg(chineseNumeral(k)),
                                      QStringLiteral("HOT SALE"),
                                      QString::number(prices[k - 1]),
                                      QString::number(sold[k - 1]),
                                      QString::number(favourites[k - 1])};
        for (int f = 0; f < ProductFields; ++f) {
            Field field;
            field.name = box(Products * f + k - 1);
            field.label = labels.at(f);
            field.defaultText = defaults.at(f);
            field.group = k - 1;
            m.fields.append(field);
        }
    }
    for (int f = 0; f < ProductFields; ++f)
        for (int k = 1; k <= Products; ++k) {
            const QString name = box(Products * f + k - 1);
            m.steps.append(Step{u'[' + searches.at(f) + chineseNumeral(k) + u']', name, {}});
            m.lines.append(name);
        }

    const ColourRow colours[] = {{u"背景颜色:", u"13624047"},
                                 {u"字体颜色:", u"4288143"},
                                 {u"购买背景颜色:", u"4288143"},
                                 {u"收藏背景颜色:", u"10066329"},
                                 {u"H0T SALE字体颜色:", u"0"}};
    for (int c = 0; c < 5; ++c) {
        const int decimal = FirstColour + 2 * c;
        m.fields.append(colourField(QString::fromUtf16(colours[c].label), box(decimal), box(decimal + 1),
                                    QStringLiteral("Label31(%1)").arg(c), QString::fromUtf16(colours[c].decimal),
                                    colourGroup));
        m.lines.append(box(decimal));
    }
    // Indexed like the tab; the tag colour comes second in the substitution.
    const int colourOrder[] = {0, 4, 1, 2, 3};
    const QStringList colourSearches
        = {QStringLiteral("[背景颜色]"), QStringLiteral("[热销颜色]"), QStringLiteral("[购买颜色]"),
           QStringLiteral("[收藏颜色]"), QStringLiteral("[HOT颜色]")};
    for (int c : colourOrder)
        m.steps.append(Step{colourSearches.at(c), box(FirstColour + 2 * c + 1), {}});

    for (int i = 0; i < 3; ++i) {
        const MaterialRow &row = materials[i];
        Field field;
        field.name = box(FirstMaterial + i);
        field.label = QString::fromUtf16(row.label);
        // The box starts on the sample that its button saves.
        field.defaultText = Settings::text(row.sampleKey);
        field.group = colourGroup;
        field.hint = QString::fromUtf16(row.hint);
        field.sideButton = 5 + i;
        m.fields.append(field);
        m.steps.append(Step{QString::fromUtf16(row.search), field.name, {}});
        m.lines.append(field.name);

        Button save;
        save.index = 5 + i;
        save.caption = QStringLiteral("保存素材");
        save.inRow = false;
        m.buttons.append(save);
    }

    m.refusal = refusalFor(QStringLiteral("TOP9热销榜"));
    return m;
}

PageHooks top9Hooks()
{
    PageHooks hooks;
    for (int i = 0; i < 3; ++i) {
        const int index = 5 + i;
        const SettingKey key = materials[i].sampleKey;
        // Always the sample itself: the box may already hold the user's own
        // copy, and saving that back would offer nothing new.
        hooks.buttons.insert(index, [index, key](ModulePage &page) {
            FileDownload::start(QUrl(Settings::text(key)), page.button(index));
        });
    }
    return hooks;
}

} // namespace

LANQI_REGISTER_MODULE("top9", makeTop9);
LANQI_REGISTER_PAGE_HOOKS("top9", top9Hooks);

} // namespace lanqi
