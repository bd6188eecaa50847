// 规格表生成: a 710-pixel size chart (title bar, banner, measurements for
// S to XL beside a measuring diagram, icons and a note). The template is a
// whole page, so no action puts it into the preview page skeleton.
#include "core/settings.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/dialogs.h"
#include "framework/filedownload.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "framework/shell.h"
#include "framework/systembrowser.h"
#include "modules/common/standard.h"
#include "modules/description/quality.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QUrl>
#include <QVBoxLayout>

namespace lanqi {

namespace {

// Names the elements of the RichTextBox11 control array: element 1 holds the template, 0 the
// generated code, and 2 to 52 the chart's own boxes.
QString rtb11(int i) { return QStringLiteral("RichTextBox11(%1)").arg(i); }

// Indices of the three buttons added in makeSizeChart; sizeChartHooks ties the handlers to the
// first two by these numbers, and downloadPack finds its button with the same one.
constexpr int PackButton = 5;
constexpr int MoreButton = 6;
constexpr int RenderButton = 7;
// The chart's own quality list, which setUp keeps in step with 描述一's list.
const QString ChartQualityList = QStringLiteral("Combo7(1)");

// The four size rows in order. Each size names its row heading and prefixes its six measurement
// placeholders, so "M" gives "[M码]" and "[M1]" to "[M6]".
const QStringList &sizes()
{
    static const QStringList list
        = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL")};
    return list;
}

// The download address comes from the settings at the moment of the click, and the pack button is
// handed to the download along with it.
void downloadPack(ModulePage &page)
{
    FileDownload::start(QUrl(Settings::text(keys::MaterialPack)), page.button(PackButton));
}

// Both addresses are read from the settings on each click and opened together in the system
// browser.
void openMoreMaterials(ModulePage &)
{
    openInSystemBrowser({QUrl(Settings::text(keys::MaterialPage)), QUrl(Settings::text(keys::TutorialSearch))});
}

// The template already hides the body's border and scroll bars.
Outcome renderPage(const Module &m, const Values &values) { return generateCode(m, values); }

// These must match the order of m.groups in makeSizeChart: the untitled chart group, then the
// options, then the materials.
constexpr int ChartGroup = 0;
constexpr int OptionsGroup = 1;
constexpr int MaterialsGroup = 2;

// The chart's boxes as the chart looks: title and banner, the heading row,
// the four size rows beside the diagram address, the tip row, the icons and
// the note; the heading row, the size rows and the tip heading centred.
struct Place {
    GridCell cell;
    // A width of -1 leaves the width to the layout; only the height is fixed, at 28 unless placeOf
    // says otherwise.
    QSize size{-1, 28};
    QString frame;
    QString label;
};

// The fixed width of the heading, size and tip-heading cells, so the seven measurement columns
// line up from row to row.
constexpr int CellWidth = 76;

// Maps a box index to its grid cell as row, column and optional spans. For example, box 20 gives
// 20 - 13 = 7, which is row 3 + 7 / 7 = 4 and column 7 % 7 = 0: the "M" heading. Box 27 lands on
// row 5, column 0: "L".
Place placeOf(int i)
{
    if (i == 2)
        return {{0, 0, 1, 4}};
    if (i == 3)
        return {{0, 4, 1, 4}};
    if (i == 4)
        return {{1, 0, 1, 8}};
    if (i >= 5 && i <= 11)
        return {{2, i - 5}, {CellWidth, 28}};
    if (i == 12)
        return {{2, 7}};
    // Four rows of seven: a size heading and then its six measurements. This covers boxes 13 to
    // 40, rows 3 to 6.
    if (i >= 13 && i <= 40)
        return {{3 + (i - 13) / 7, (i - 13) % 7}, {CellWidth, 28}};
    if (i == 41)
        return {{7, 0}, {CellWidth, 28}};
    if (i == 42)
        return {{7, 1, 1, 6}, {-1, 44}};
    // The diagram address spans rows 3 to 7 in the last column, beside all four size rows and the
    // tip row.
    if (i == 43)
        return {{3, 7, 5, 1}, {-1, 90}, QStringLiteral("示意图,图片地址：")};
    // The eight icon boxes fill row 8 from column 1, and only the first carries the caption.
    if (i >= 44 && i <= 51)
        return {{8, i - 43}, {-1, 28}, {}, i == 44 ? QStringLiteral("图标地址:") : QString()};
    // Every index not matched above lands here, spanning the whole of row 9. Only box 52, the
    // note, is built with such an index.
    return {{9, 0, 1, 8}};
}

void setUp(ModulePage &page)
{
    // Choosing a quality here chooses it for 描述一's list too.
    bindPictureQuality(page, ChartQualityList, QualityList::Sets);
}

Module makeSizeChart()
{
    Module m = openModule({.id = QStringLiteral("sizechart"),
                           .caption = QStringLiteral("规格表生成"),
                           .templateFile = QStringLiteral("sizechart.html"),
                           .templateBox = rtb11(1),
                           .codeBox = rtb11(0),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command32")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {3, QStringLiteral("SSTab15"), 0};
    m.wholePage = true;
    m.previewWindow = PreviewWindowKind::Form7;
    m.previewSize = QSize(733, 523); // 11000 x 7850 twips at 15 twips per pixel
    // Appends a button after the standard actions. Only the render button stays in the action row;
    // the two material buttons are placed through the materials group's button list.
    auto custom = [&m](int index, const QString &caption, bool inRow) {
        Button b;
        b.index = index;
        b.caption = caption;
        b.inRow = inRow;
        m.buttons.append(b);
    };
    custom(PackButton, QStringLiteral("素下载材"), false);
    custom(MoreButton, QStringLiteral("更多素材"), false);
    custom(RenderButton, QStringLiteral("生成图片"), true);
    // last() is the render button just appended. Its Render action builds the page through
    // renderPage.
    m.buttons.last().action = Action::Render;
    m.renderPage = renderPage;
    // The border colour and the picture quality, and the two material buttons,
    // in frames of their own below the action buttons.
    Group options;
    options.columns = 2;
    options.withActions = true;
    Group materials;
    materials.caption = QStringLiteral("素材包下载");
    materials.buttons = {PackButton, MoreButton};
    materials.withActions = true;
    // The first group is left default and holds the chart boxes; options and materials are the
    // frames below the actions.
    m.groups = {Group{}, options, materials};
    m.frameActions = true;

    // Builds one multiline chart box from its placeOf entry and appends it to both fields and
    // lines. Boxes 5 to 41 (the headings, the size rows and the tip heading) are centred. It
    // returns the step that replaces the search text with the box's text.
    auto field = [&m](int i, const QString &defaultText, const QString &search) {
        Field f;
        f.name = rtb11(i);
        f.defaultText = defaultText;
        f.kind = FieldKind::MultiLine;
        f.group = ChartGroup;
        const Place place = placeOf(i);
        f.cell = place.cell;
        f.size = place.size;
        f.frame = place.frame;
        f.label = place.label;
        f.centred = i >= 5 && i <= 41;
        m.fields << f;
        m.lines << f.name;
        return Step{search, f.name, {}};
    };
    // Boxes in index order, which is also the data file's; the steps follow the
    // chart's own substitution order further down.
    QHash<QString, Step> steps;
    // The steps are keyed by their search text so they can be taken out later in substitution
    // order. A repeated search would replace the earlier step.
    auto add = [&](int i, const QString &defaultText, const QString &search) {
        steps.insert(search, field(i, defaultText, search));
    };
    add(2, QStringLiteral("岫云斋"), QStringLiteral("[标题]"));
    add(3, QStringLiteral("产品尺寸"), QStringLiteral("[产品尺寸]"));
    add(4, samplePicture(60, QSize(710, 100)), QStringLiteral("[图片一]"));
    const QStringList headings
        = {QStringLiteral("尺 码"), QStringLiteral("肩 宽"), QStringLiteral("衣 长"), QStringLiteral("胸 围"),
           QStringLiteral("袖 长"), QStringLiteral("腰 围"), QStringLiteral("下摆围")};
    const QStringList headingSearches
        = {QStringLiteral("[尺码]"), QStringLiteral("[肩宽]"), QStringLiteral("[衣长]"),  QStringLiteral("[胸围]"),
           QStringLiteral("[袖长]"), QStringLiteral("[腰围]"), QStringLiteral("[下摆围]")};
    for (int i = 0; i < 7; ++i)
        add(5 + i, headings.at(i), headingSearches.at(i));
    add(12, QStringLiteral("尺寸测量示意图"), QStringLiteral("[示意图]"));
    // For s = 1 this gives box 20 "M" for "[M码]", then boxes 21 to 26 with defaults 7 to 12 for
    // "[M1]" to "[M6]".
    for (int s = 0; s < sizes().size(); ++s) {
        const QString size = sizes().at(s);
        add(13 + 7 * s, size, QStringLiteral("[%1码]").arg(size));
        for (int v = 1; v <= 6; ++v)
            add(13 + 7 * s + v, QString::number(6 * s + v), QStringLiteral("[%1%2]").arg(size).arg(v));
    }
    add(41, QStringLiteral("温馨提示"), QStringLiteral("[温馨提示]"));
    add(42, QStringLiteral("因测量手法及工具的不同，尺寸或有存在偏差，仅供参考，请以收到实物为准!"),
        QStringLiteral("[提示]"));
    const QStringList pictures = {QStringLiteral("[图片二]"), QStringLiteral("[图片三]"), QStringLiteral("[图片四]"),
                                  QStringLiteral("[图片五]"), QStringLiteral("[图片六]"), QStringLiteral("[图片七]"),
                                  QStringLiteral("[图片八]"), QStringLiteral("[图片九]"), QStringLiteral("[图片十]")};
    // Box 43, the diagram, defaults to a 180 by 180 sample for "[图片二]". Boxes 44 to 51, the icons,
    // default to 80 by 80 samples for "[图片三]" to "[图片十]".
    for (int i = 0; i < pictures.size(); ++i)
        add(43 + i, samplePicture(61 + i, i == 0 ? QSize(180, 180) : QSize(80, 80)), pictures.at(i));
    add(52, QStringLiteral("【注】具体洗涤方式和面料详情见水洗标，以收到的商品实物为准。"), QStringLiteral("[注]"));

    // Text18(65) holds the colour number and Text18(66) the colour text that the "[颜色]" step reads
    // further down.
    m.fields << colourField(QStringLiteral("边框颜色"), QStringLiteral("Text18(65)"), QStringLiteral("Text18(66)"),
                            QStringLiteral("Label34(77)"), QStringLiteral("14258676"), OptionsGroup);
    // Only the number box goes into lines; the colour text box is left out.
    m.lines << QStringLiteral("Text18(65)");
    {
        // The quality list goes into neither lines nor steps, so it never reaches the generated
        // code.
        Field quality;
        quality.name = ChartQualityList;
        quality.label = QStringLiteral("生成图片质量:");
        quality.kind = FieldKind::Combo;
        quality.items = qualityItems();
        quality.defaultText = QString::number(RenderService::DefaultQuality);
        quality.group = OptionsGroup;
        m.fields << quality;
    }

    // The substitution order: title, banner heading, banner picture, the diagram and icon
    // pictures, the column headings, the diagram heading, the size headings, the tips and the
    // note, and the 24 measurements last.
    QStringList order = {QStringLiteral("[标题]"), QStringLiteral("[产品尺寸]"), QStringLiteral("[图片一]")};
    order << pictures << headingSearches << QStringLiteral("[示意图]");
    for (const auto &size : sizes())
        order << QStringLiteral("[%1码]").arg(size);
    order << QStringLiteral("[温馨提示]") << QStringLiteral("[提示]") << QStringLiteral("[注]");
    for (const auto &size : sizes())
        for (int v = 1; v <= 6; ++v)
            order << QStringLiteral("[%1%2]").arg(size).arg(v);
    // steps.value would give a default Step for a search not in the hash. Every search listed here
    // is inserted above.
    for (const auto &search : order)
        m.steps << steps.value(search);
    // The colour step comes after all the chart steps.
    m.steps << Step{QStringLiteral("[颜色]"), QStringLiteral("Text18(66)"), {}};

    m.refusal = refusalFor(QStringLiteral("规格表生成"));
    return m;
}

// setUp runs when the page is set up, and each material button gets its handler by index.
PageHooks sizeChartHooks()
{
    return {.setup = setUp, .buttons = {{PackButton, downloadPack}, {MoreButton, openMoreMaterials}}};
}

} // namespace

LANQI_REGISTER_MODULE("sizechart", makeSizeChart);
LANQI_REGISTER_PAGE_HOOKS("sizechart", sizeChartHooks);

} // namespace lanqi
