/*
 * Keeps the home page's buttons as data: the captions indexed by button number, the fixed-size
 * tools 0, 1, 7 and 8, the maximized tools 2 to 6, and the tutorial addresses for 9 to 17. Each
 * lookup is a linear scan of a static list and returns a pointer into it, or null when the index
 * is not listed. Every address comes from a setting, read and trimmed at the moment it is needed.
 */
#include "app/home/hometools.h"

#include "app/home/homelinks.h"
#include "core/colour.h"

#include <cmath>

namespace lanqi {

const QStringList &homeButtonCaptions()
{
    // Eighteen captions, one per button, in button order.
    static const QStringList captions = {
        QStringLiteral("快递查询"), QStringLiteral("计算机"),   QStringLiteral("PS在线"),   QStringLiteral("美图秀秀"),
        QStringLiteral("批量处理"), QStringLiteral("美图拼图"), QStringLiteral("美图美容"), QStringLiteral("上传图片"),
        QStringLiteral("个性头像"), QStringLiteral("开店流程"), QStringLiteral("店铺定位"), QStringLiteral("店铺设置"),
        QStringLiteral("免费引流"), QStringLiteral("搜索排名"), QStringLiteral("关联营销"), QStringLiteral("PS技巧 "),
        QStringLiteral("转化率"),   QStringLiteral("更多知识")};
    return captions;
}

// Rounds to the nearest pixel, halves away from zero: 6850 twips is 456.67 and becomes 457.
int twipsToPixels(int twips) { return int(std::lround(twips / 15.0)); }

const QList<FixedTool> &fixedTools()
{
    // The upload tool, index 7, has no page and an empty browser place, so its window opens a
    // locally written page with the browser left in place.
    static const QList<FixedTool> tools = {
        {0, QStringLiteral("快递查询"), {8250, 6850}, {0, 0, 8450, 6850}, &keys::ToolParcelTracking},
        {1, QStringLiteral("计算器"), {8000, 9200}, {}, &keys::ToolCalculator},
        {7, QStringLiteral("云空间-免费上传图片"), {12930, 8330}, {}, nullptr},
        {8, QStringLiteral("个性头像"), {8150, 9100}, {-80, -30, 8500, 9100}, &keys::ToolAvatar},
    };
    return tools;
}

const FixedTool *fixedTool(int index)
{
    // The returned pointer stays valid for the program's life because the static list never
    // changes.
    for (const auto &t : fixedTools())
        if (t.index == index)
            return &t;
    return nullptr;
}

const QList<MaximizedTool> &maximizedTools()
{
    static const QList<MaximizedTool> tools = {
        {2, &keys::ToolPsOnline}, {3, &keys::ToolPhotoEditor}, {4, &keys::ToolBatchPictures},
        {5, &keys::ToolCollage},  {6, &keys::ToolRetouch},
    };
    return tools;
}

const MaximizedTool *maximizedTool(int index)
{
    for (const auto &t : maximizedTools())
        if (t.index == index)
            return &t;
    return nullptr;
}

QUrl tutorialSearch(const QString &keyword, bool categorySearch)
{
    QString site = Settings::text(keys::TutorialSite).trimmed();
    // Trailing slashes go so the path's own leading slash is not doubled.
    while (site.endsWith(u'/'))
        site.chop(1);
    const QString path
        = categorySearch ? QStringLiteral("/search/categ-c549-p-k") : QStringLiteral("/search/list-c-p-k");
    // For "ps" as a list search this gives the site, then "/search/list-c-p-kps-s-o-t-f.htm?spm=",
    // then the tracking value.
    const QString address = site + path + toUtf8Link(keyword) + QStringLiteral("-s-o-t-f.htm?spm=")
                            + Settings::text(keys::TutorialSpm).trimmed();
    // fromEncoded takes the text as already encoded, so the percent-encoded keyword is not encoded
    // a second time.
    return QUrl::fromEncoded(address.toUtf8());
}

QList<QUrl> tutorialAddresses(int index)
{
    switch (index) {
    case 9: return {tutorialSearch(QStringLiteral("开店流程"), true)};
    // Index 10 opens two pages in order: the shop page, then the search for its keyword.
    case 10: return {QUrl(Settings::text(keys::ShopPage).trimmed()), tutorialSearch(QStringLiteral("定位"), false)};
    case 11: return {tutorialSearch(QStringLiteral("店铺设置"), true)};
    case 12: return {tutorialSearch(QStringLiteral("免费引流"), false)};
    case 13: return {tutorialSearch(QStringLiteral("搜索排名"), false)};
    case 14: return {tutorialSearch(QStringLiteral("关联营销"), false)};
    case 15: return {tutorialSearch(QStringLiteral("ps"), false)};
    case 16: return {tutorialSearch(QStringLiteral("转化率"), false)};
    case 17: return {QUrl(Settings::text(keys::TutorialHome).trimmed())};
    default: return {};
    }
}

} // namespace lanqi
