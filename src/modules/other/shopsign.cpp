// 店招生成: a 950 x 120 shop banner with a logo, a search box and the buttons
// "分享店铺", "收藏店铺" and "在线客服". The template is a whole block of its
// own: its preview needs no shop page around it.
#include "core/colour.h"
#include "engine/registry.h"
#include "framework/pagehooks.h"
#include "framework/systembrowser.h"
#include "modules/common/standard.h"
#include "modules/other/otherkeys.h"

#include <QUrl>

namespace lanqi {

namespace {

// Same control array name as the fixed-background module. This module uses indexes 5 to 13.
QString box(int i) { return QStringLiteral("RichTextBox13(%1)").arg(i); }

// Hidden box that is never typed into. It holds only the digits derived from the favourite-link
// box 12.
const QString FavouriteId = QStringLiteral("Text18(80)");

// A one-line field in the only frame, group 0, widened to 520.
Field input(const QString &name, const QString &label, const QString &value)
{
    Field f = lineField(name, label, value, 0);
    f.size = {520, -1};
    return f;
}

// The shop's numeric id out of its domain: its digits, nothing else.
QString digitsOf(const QString &text)
{
    // Example: the default text of box 12, "…例如：[shop58214093.taobao.com]", gives "58214093". A
    // text with no digits gives the empty string.
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// The page argument is unused. The address comes from the SellerCentre setting each time the
// button is pressed.
void openSellerCentre(ModulePage &) { openInSystemBrowser(QUrl(Settings::text(keys::SellerCentre))); }

Module makeShopSign()
{
    // The fourth button, Custom, does nothing by itself. Its action is bound at index 3 by
    // shopSignHooks.
    Module m = openModule({.id = QStringLiteral("shopsign"),
                           .caption = QStringLiteral("店招生成"),
                           .templateFile = QStringLiteral("shopsign.html"),
                           .templateBox = box(11),
                           .codeBox = box(9),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command36")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("查看域名"), Action::Custom}});
    m.placement = {9, QStringLiteral("SSTab16"), 0};
    m.wholePage = true;
    m.groups = {Group{QStringLiteral("店招设置")}};

    // The logo starts on a sample picture of 300 x 120, the banner's height.
    m.fields << input(box(5), QStringLiteral("LOGO地址:"), samplePicture(41, QSize(300, 120)));
    // The colour number and its #RRGGBB start value are given together, with swatch Label34(111).
    Field background
        = colourField(QStringLiteral("背景颜色:"), QStringLiteral("颜色值(111)"), box(6),
                      QStringLiteral("Label34(111)"), QStringLiteral("14545394"), 0, QStringLiteral("#F2F1DD"));
    m.fields << background
             << input(box(7), QStringLiteral("店铺连接:"), QStringLiteral("https://shop58214093.taobao.com/"))
             << input(box(8), QStringLiteral("旺旺客服:"), QStringLiteral("岫云斋"))
             << input(box(12), QStringLiteral("收藏连接:"),
                      QStringLiteral("请输入店铺的初始域名，例如：[shop58214093.taobao.com]"))
             << input(box(13), QStringLiteral("搜索素材:"), samplePicture(42, QSize(50, 25))) << hiddenField(box(10))
             << hiddenField(FavouriteId);
    // Box 10 follows the service name in box 8 through toUtf8Link, with fromUtf8Link as the way
    // back. FavouriteId follows box 12 through digitsOf, with no way back.
    m.derived << Derived{box(10), box(8), toUtf8Link, fromUtf8Link} << Derived{FavouriteId, box(12), digitsOf};

    // The template gets the derived values rather than the typed ones. [收藏帐户] takes the digits and
    // [旺旺生成] takes box 10, not box 8.
    m.steps << Step{QStringLiteral("[店铺地址]"), box(7), {}} << Step{QStringLiteral("[收藏帐户]"), FavouriteId, {}}
            << Step{QStringLiteral("[旺旺生成]"), box(10), {}} << Step{QStringLiteral("[logo地址]"), box(5), {}}
            << Step{QStringLiteral("[搜索素材]"), box(13), {}} << Step{QStringLiteral("[背景颜色]"), box(6), {}};
    return m;
}

} // namespace

// Binds button index 3, "查看域名", to openSellerCentre.
PageHooks shopSignHooks() { return {.buttons = {{3, openSellerCentre}}}; }

LANQI_REGISTER_MODULE("shopsign", makeShopSign);
LANQI_REGISTER_PAGE_HOOKS("shopsign", shopSignHooks);

} // namespace lanqi
