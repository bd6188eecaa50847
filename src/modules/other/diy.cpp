// 更多DIY模块: up to fifteen products, four colours and four material pictures
// filled into the template of a module package. Which boxes a package uses is
// said by its header lines, which land in hidden state boxes; the rules below
// show and enable the boxes from them, one rule per header line.
#include "modules/other/diy.h"

#include "core/settings.h"
#include "crypto/diykeys.h"
#include "engine/registry.h"
#include "framework/pagehooks.h"
#include "framework/systembrowser.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"

#include <QUrl>

namespace lanqi::diy {

namespace {

constexpr int FirstFrame = 60;          // Frame13(60) holds product 1
constexpr int OtherGroup = MaxProducts; // the tab "其他设置"
constexpr int LoadButton = 5;
constexpr int DownloadButton = 6;

QString box(int i) { return QStringLiteral("Text21(%1)").arg(i); }
QString frame(int group) { return QStringLiteral("Frame13(%1)").arg(FirstFrame + group); }

// Fields of product k (0 … 14): title, picture, link, price, sold.
enum ProductField { Title, Picture, Link, Price, Sold };
QString productBox(int k, ProductField f) { return box(5 * k + f); }

QStringList productBoxes(ProductField f)
{
    QStringList names;
    for (int k = 0; k < MaxProducts; ++k)
        names << productBox(k, f);
    return names;
}

QStringList frames(int count)
{
    QStringList names;
    for (int g = 0; g < count; ++g)
        names << frame(g);
    return names;
}

// The decimal boxes of the four colours and the four material boxes, in the
// order of the line-5 switch codes.
const QStringList &switchedFields()
{
    static const QStringList names = {box(75), box(77), box(79), box(81), box(83), box(84), box(85), box(86)};
    return names;
}

QList<StateRule> headerRules()
{
    QList<StateRule> rules;

    // Line 2: the first n product frames; the empty text hides them all and any
    // other text leaves them as they are.
    StateRule count{headerBox(2), {}, {}};
    count.cases << StateCase{QString(), false, {.hide = frames(MaxProducts)}};
    for (int n = 1; n <= MaxProducts; ++n)
        count.cases << StateCase{letterCode(n, 2), false, {.show = frames(n)}};
    rules << count;

    rules << StateRule{headerBox(3),
                       {},
                       {{QString(), false, {.disable = productBoxes(Title)}},
                        {QStringLiteral("[BT]"), false, {.enable = productBoxes(Title)}}}};

    rules << StateRule{headerBox(4),
                       {},
                       {{QString(), false, {.disable = productBoxes(Price) + productBoxes(Sold)}},
                        {QStringLiteral("[JS]"), false, {.enable = productBoxes(Price) + productBoxes(Sold)}},
                        {QStringLiteral("[JG]"), false, {.enable = productBoxes(Price)}},
                        {QStringLiteral("[YS]"), false, {.enable = productBoxes(Sold)}}}};

    // Line 5 hides every switched control first, then shows what it names; the
    // frame of "其他设置" shows with any of them.
    StateRule switched{headerBox(5), {.hide = switchedFields() + QStringList{frame(OtherGroup)}}, {}};
    const QStringList codes = switchCodes();
    for (int i = 0; i < codes.size(); ++i)
        switched.cases << StateCase{codes.at(i), true, {.show = {switchedFields().at(i), frame(OtherGroup)}}};
    rules << switched;
    return rules;
}

void openDownloadPage(ModulePage &) { openInSystemBrowser(QUrl(Settings::text(keys::DiyDownloadPage))); }

Module makeDiy()
{
    Module m = openModule({.id = QString::fromUtf16(ModuleId),
                           .caption = QStringLiteral("更多DIY模块"),
                           .templateBox = templateBox(),
                           .codeBox = QStringLiteral("RichTextBox8(0)"),
                           .buttonArray = QStringLiteral("Command27")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement.mainTab = 10;
    m.templateInBox = true;
    // Nothing to preview or generate before a package brings its template.
    m.buttons[0].enabledAtStart = false;
    m.buttons[1].enabledAtStart = false;
    auto custom = [&m](int index, const QString &caption) {
        Button b;
        b.index = index;
        b.caption = caption;
        m.buttons << b;
    };
    custom(LoadButton, QStringLiteral("模块选择"));
    custom(DownloadButton, QStringLiteral("模块下载"));
    m.finishCode = trimGeneratedCode;

    m.tabControl = QStringLiteral("SSTab11");
    for (int g = 0; g <= OtherGroup; ++g) {
        Group group;
        group.caption = g < OtherGroup ? QStringLiteral("宝贝") + chineseNumeral(g + 1) : QStringLiteral("其他设置");
        group.objectName = frame(g);
        group.visibleAtStart = false;
        group.coverNote = QStringLiteral("未加载模块或者数据不存在!");
        m.groups << group;
    }

    const QStringList labels = {QStringLiteral("宝贝标题:"), QStringLiteral("图片连接:"), QStringLiteral("产品连接:"),
                                QStringLiteral("价格:"), QStringLiteral("已售:")};
    for (int k = 0; k < MaxProducts; ++k) {
        const QStringList defaults = {QStringLiteral("请输入标题"), samplePicture(90 + k, QSize(290, 290)),
                                      sampleShop(90 + k), QStringLiteral("188"), QStringLiteral("288")};
        for (int f = Title; f <= Sold; ++f) {
            Field field;
            field.name = productBox(k, ProductField(f));
            field.label = labels.at(f);
            field.defaultText = defaults.at(f);
            field.group = k;
            // Titles, prices and sold counts wait for the header to ask for them.
            field.enabledAtStart = f == Picture || f == Link;
            m.fields << field;
        }
    }
    const QStringList colourLabels = {QStringLiteral("背景颜色:"), QStringLiteral("标题与其他字体颜色:"),
                                      QStringLiteral("价格与已售字体颜色:"), QStringLiteral("其他颜色:")};
    const QStringList swatches = {QStringLiteral("Label36(76)"), QStringLiteral("Label36(78)"),
                                  QStringLiteral("Label36(96)"), QStringLiteral("Label36(97)")};
    for (int c = 0; c < 4; ++c) {
        Field colour = colourField(colourLabels.at(c), box(75 + 2 * c), box(76 + 2 * c), swatches.at(c),
                                   QStringLiteral("0"), OtherGroup);
        colour.visibleAtStart = false;
        m.fields << colour;
    }
    for (int i = 0; i < 4; ++i) {
        Field material;
        material.name = box(83 + i);
        material.label = QStringLiteral("素材") + chineseNumeral(i + 1) + u':';
        material.defaultText = samplePicture(110 + i, i == 0 ? QSize(950, 200) : QSize(120, 36));
        material.group = OtherGroup;
        material.visibleAtStart = false;
        m.fields << material;
    }

    // The header state boxes with their start texts, which no rule answers to.
    const QStringList headerStart = {QStringLiteral("验证行数"), QStringLiteral("检查图片个数"), QStringLiteral("标题"),
                                     QStringLiteral("价格数量"), QStringLiteral("检查颜色")};
    for (int line = 1; line <= HeaderLineCount; ++line) {
        m.fields << hiddenField(headerBox(line), headerStart.at(line - 1));
        m.packageHeader << headerBox(line);
    }
    // The package chosen last (or "你取消了打开") and the scratch file it went to.
    m.fields << hiddenField(QStringLiteral("Text22"), QString()) << hiddenField(QStringLiteral("Text23"), QString());
    // A draft of the page names the package, which is loaded again with it.
    m.draftExtras << QStringLiteral("Text22");
    m.rules = headerRules();

    // Pictures, links, titles, prices, sold counts, colours, materials.
    const QStringList words = {QStringLiteral("标题"), QStringLiteral("图片"), QStringLiteral("连接"),
                               QStringLiteral("价格"), QStringLiteral("已售")}; // by ProductField
    for (const ProductField f : {Picture, Link, Title, Price, Sold}) {
        for (int k = 0; k < MaxProducts; ++k) {
            const QString placeholder = u'[' + words.at(f) + chineseNumeral(k + 1) + u']';
            const bool inQuotes = f == Picture || f == Link;
            m.steps << Step{inQuotes ? quoted(placeholder) : placeholder, productBox(k, f), {}};
        }
    }
    const QStringList colourPlaceholders = {QStringLiteral("[背景颜色]"), QStringLiteral("[字体颜色]"),
                                            QStringLiteral("[价售颜色]"), QStringLiteral("[其他颜色]")};
    for (int c = 0; c < 4; ++c)
        m.steps << Step{colourPlaceholders.at(c), box(76 + 2 * c), {}};
    for (int i = 0; i < 4; ++i)
        m.steps << Step{quoted(QStringLiteral("[素材") + chineseNumeral(i + 1) + u']'), box(83 + i), {}};

    for (int i = 0; i < 5 * MaxProducts; ++i)
        m.lines << box(i);
    m.lines << box(75) << box(77) << box(79) << box(81);
    for (int i = 83; i <= 86; ++i)
        m.lines << box(i);
    m.refusal = refusalFor(QStringLiteral("更多DIY模块"));
    return m;
}

} // namespace

QString headerBox(int line)
{
    // Line 1 … 5 of the header go to elements 5, 1, 4, 3 and 2.
    static const int element[] = {5, 1, 4, 3, 2};
    Q_ASSERT(line >= 1 && line <= HeaderLineCount);
    return QStringLiteral("Text20(%1)").arg(element[line - 1]);
}

QString templateBox() { return QStringLiteral("RichTextBox8(1)"); }

PageHooks diyHooks()
{
    return {.restored = reloadPackage, .buttons = {{LoadButton, choosePackage}, {DownloadButton, openDownloadPage}}};
}

LANQI_REGISTER_MODULE("diy", makeDiy);
LANQI_REGISTER_PAGE_HOOKS("diy", diyHooks);

} // namespace lanqi::diy
