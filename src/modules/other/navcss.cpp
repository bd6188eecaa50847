// 导航CSS生成: eighteen colours of the shop page's navigation bar and its
// drop-down lists, written over the page's own navigation classes. A mock bar
// in the browser on the tab shows the colours; every pick previews at once.
//
// Slot i keeps its colour number in 导航颜色值11(i) (the data file's line i+1)
// and its #RRGGBB in 导航颜色值1(i) (what both templates receive); its swatch
// is 导航颜色(i+1).
#include "core/colour.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/standard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace lanqi {

namespace {

QString decimalBox(int i) { return QStringLiteral("导航颜色值11(%1)").arg(i); }
QString hexBox(int i) { return QStringLiteral("导航颜色值1(%1)").arg(i); }
QString swatch(int i) { return QStringLiteral("导航颜色%1").arg(i + 1); }

struct Slot {
    const char16_t *placeholder;
    const char16_t *caption;
    const char16_t *decimal;
    const char16_t *hex; // as the box starts: the white ones in lower case
};

// In slot order; the captions as the tab shows them, slot 17's leading blank too.
constexpr Slot slotTable[18] = {
    {u"导航背景颜色", u"导航背景颜色：", u"12503706", u"#9ACABE"},
    {u"导航文字颜色", u"导航文字颜色：", u"16777215", u"#ffffff"},
    {u"导航分隔竖线颜色", u"导航分隔竖线颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至导航背景颜色", u"鼠标移至,导航背景颜色：", u"12503706", u"#9ACABE"},
    {u"鼠标移至导航文字颜色", u"鼠标移至,导航文字颜色：", u"10066927", u"#EF9B99"},
    {u"所有分类背景颜色", u"所有分类背景颜色：", u"10066927", u"#EF9B99"},
    {u"所有分类文字颜色", u"所有分类文字颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至所有分类背景颜色", u"鼠标移至,所有分类背景颜色：", u"10066927", u"#EF9B99"},
    {u"鼠标移至所有分类文字颜色", u"鼠标移至,所有分类文字颜色：", u"16777215", u"#ffffff"},
    {u"一级下拉菜单背景颜色", u"一级下拉菜单背景颜色：", u"12503706", u"#9ACABE"},
    {u"一级下拉菜单文字颜色", u"一级下拉菜单文字颜色：", u"16777215", u"#ffffff"},
    {u"一级下拉菜单上边框颜色", u"一级下拉菜单上边框颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至一级下拉菜单背景颜色", u"鼠标移至,一级下拉菜单背景颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至一级下拉菜单文字颜色", u"鼠标移至,一级下拉菜单文字颜色：", u"10066927", u"#EF9B99"},
    {u"二级下拉菜单背景颜色", u"二级下拉菜单背景颜色：", u"12503706", u"#9ACABE"},
    {u"二级下拉菜单文字颜色", u"二级下拉菜单文字颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至二级下拉菜单背景颜色", u"鼠标移至,二级下拉菜单背景颜色：", u"16777215", u"#ffffff"},
    {u"鼠标移至二级下拉菜单文字颜色", u" 鼠标移至,二级下拉菜单文字颜色：", u"10066927", u"#EF9B99"},
};

// The five rows of swatches: the bar, the all-categories button, the first
// level, its mouse-over, the second level.
constexpr int rowStarts[] = {0, 5, 9, 12, 14, 18};

// Every word that another contains goes after it: "鼠标移至导航背景颜色"
// before "导航背景颜色", and so on for each pair.
constexpr int substitutionOrder[18] = {3, 4, 0, 1, 2, 7, 8, 5, 6, 12, 13, 9, 10, 11, 16, 17, 14, 15};

constexpr int FrameColours = 0, FramePreview = 1, FrameCode = 2, FrameState = 3;

// Each row of slots runs on by itself: lined up in columns, the long
// mouse-over captions of one row would push the others off the page.
void layOutSlots(ModulePage &page)
{
    QGridLayout *grid = page.groupGrid(FrameColours);
    for (int row = 0; row < 5; ++row) {
        auto *line = new QHBoxLayout;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (!item || !item->widget())
                continue;
            QWidget *w = item->widget();
            grid->removeWidget(w);
            line->addWidget(w);
            if (column % 2 == 1)
                line->addSpacing(12);
        }
        line->addStretch();
        grid->addLayout(line, row, 0);
    }
    for (int i = 0; i < 18; ++i)
        if (Swatch *s = page.swatch(swatch(i)))
            s->setFixedSize(25, 25);
    // The preview frame holds only the browser and its note; the code box
    // stays small, so colours, preview and buttons fit the tab together.
    if (QWidget *empty = page.groupGrid(FramePreview)->parentWidget())
        empty->hide();
    page.codeBox()->setMinimumHeight(80);
    page.codeBox()->setMaximumHeight(80);
}

Module makeNavCss()
{
    Module m = openModule({.id = QStringLiteral("navcss"),
                           .caption = QStringLiteral("导航CSS生成"),
                           .templateFile = QStringLiteral("navcss.css"),
                           .templateBox = QStringLiteral("生成原代码"),
                           .workBox = QStringLiteral("生成修代码"),
                           .codeBox = QStringLiteral("显示导行代码"),
                           .codeBoxInitial = QStringLiteral("代码生成区\n"),
                           .buttonArray = QStringLiteral("Command22")},
                          {{QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy}});
    m.buttons[2].objectName = QStringLiteral("Command10");
    m.buttons[3].objectName = QStringLiteral("Command11");
    m.buttons[4].objectName = QStringLiteral("Command12");
    m.placement = {2};

    // The preview sits between the colours and the code, where a pick shows.
    m.groups
        = {Group{QStringLiteral("1. 导航颜色选择"), QStringLiteral("Frame22")}, Group{{}, QStringLiteral("Frame20")},
           Group{QStringLiteral("2. 点击生成您所需的代码"), QStringLiteral("Frame21")},
           Group{{}, QStringLiteral("Frame23"), {}, 1, false}};
    m.actionsGroup = FrameCode;

    for (int row = 0; row < 5; ++row) {
        for (int i = rowStarts[row]; i < rowStarts[row + 1]; ++i) {
            const Slot &s = slotTable[i];
            Field f = colourField(QString::fromUtf16(s.caption), decimalBox(i), hexBox(i), swatch(i),
                                  QString::fromUtf16(s.decimal), FrameColours, QString::fromUtf16(s.hex));
            f.labelName = QStringLiteral("Label22(%1)").arg(i);
            f.cell = {row, 2 * (i - rowStarts[row]) + 1};
            // A line that is no colour number would leave the slot on a colour
            // nobody chose: such a file is refused whole.
            f.accepts = [](const QString &line) { return colourNumberFromText(line).has_value(); };
            m.fields.append(f);
            m.lines.append(f.name);
        }
    }
    for (int i : substitutionOrder)
        m.steps.append(Step{QString::fromUtf16(slotTable[i].placeholder), hexBox(i), {}});

    TabPreview &tp = m.tabPreview;
    tp.browser = QStringLiteral("WebBrowser3");
    tp.frame = QStringLiteral("Frame20");
    tp.file = QStringLiteral("372810469.htm");
    tp.templateFile = QStringLiteral("navcss_preview.html");
    tp.templateBox = QStringLiteral("预览原代码");
    tp.workBox = QStringLiteral("预览修代码");
    tp.startupFile = QStringLiteral("372810469.htm");
    tp.note = QStringLiteral("实时预览区，如果预览无法自动同步，请点\"预览效果\"按钮！");
    m.previewAfterColourPick = true;
    m.previewAfterImport = true;

    // The ready-made default page, as the start-up shows it.
    Field ready;
    ready.name = QStringLiteral("预览修代码自");
    ready.kind = FieldKind::Hidden;
    ready.group = FrameState;
    ready.defaultText = previewPage(m, defaultValues(m)).text;
    m.fields.append(ready);

    m.generatedMessage = QStringLiteral("成功生成导航CSS代码！");
    m.refusal = refusalFor(QStringLiteral("导航CSS"));
    return m;
}

PageHooks navCssHooks() { return {.setup = layOutSlots}; }

} // namespace

LANQI_REGISTER_MODULE("navcss", makeNavCss);
LANQI_REGISTER_PAGE_HOOKS("navcss", navCssHooks);

} // namespace lanqi
