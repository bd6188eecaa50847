// 规格表生成: a 710-pixel size chart (title bar, banner, measurements for
// S to XL beside a measuring diagram, icons and a note). The template is a
// whole page, so no action puts it into the preview page skeleton.
#include "core/settings.h"
#include "framework/dialogs.h"
#include "framework/engine.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "modules/common/download.h"
#include "modules/common/standard.h"
#include "modules/description/render_flow.h"
#include "modules/registry.h"

#include <QComboBox>
#include <QDesktopServices>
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

QString rtb11(int i) { return QStringLiteral("RichTextBox11(%1)").arg(i); }

constexpr int PackButton = 5;
constexpr int MoreButton = 6;
constexpr int RenderButton = 7;
const QString QualityList = QStringLiteral("Combo7(1)");

const QStringList &sizes()
{
    static const QStringList list = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                                     QStringLiteral("XL")};
    return list;
}

void downloadPack(ModulePage &page)
{
    FileDownload::start(QUrl(Settings::text(keys::MaterialPack)), page.button(PackButton));
}

void openMoreMaterials(ModulePage &)
{
    QDesktopServices::openUrl(QUrl(Settings::text(keys::MaterialPage)));
    QDesktopServices::openUrl(QUrl(Settings::text(keys::TutorialSearch)));
}

// The template already hides the body's border and scroll bars.
Outcome renderPage(const Module &m, const Values &values) { return generateCode(m, values); }

QPlainTextEdit *cell(ModulePage &page, int i, int width, int height = 28)
{
    auto *edit = qobject_cast<QPlainTextEdit *>(page.box(rtb11(i)));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (height <= 28) // one line tall: an address reads better cut than wrapped
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (width > 0)
        edit->setFixedWidth(width);
    edit->setFixedHeight(height);
    return edit;
}

void centre(QPlainTextEdit *edit)
{
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    edit->document()->setDefaultTextOption(option);
}

// The editor as the chart looks: title and banner, the heading row, the four
// size rows beside the diagram address, the tip row, the icons and the note.
void layOutChart(ModulePage &page)
{
    QGridLayout *grid = page.groupGrid(0);
    clearGrid(grid);
    constexpr int CellWidth = 76;
    grid->addWidget(cell(page, 2, -1), 0, 0, 1, 4);
    grid->addWidget(cell(page, 3, -1), 0, 4, 1, 4);
    grid->addWidget(cell(page, 4, -1), 1, 0, 1, 8);
    for (int i = 5; i <= 11; ++i)
        grid->addWidget(cell(page, i, CellWidth), 2, i - 5);
    grid->addWidget(cell(page, 12, -1), 2, 7);
    for (int s = 0; s < sizes().size(); ++s)
        for (int c = 0; c < 7; ++c)
            grid->addWidget(cell(page, 13 + 7 * s + c, CellWidth), 3 + s, c);
    grid->addWidget(cell(page, 41, CellWidth), 7, 0);
    grid->addWidget(cell(page, 42, -1, 44), 7, 1, 1, 6);

    auto *diagram = new QGroupBox(QStringLiteral("示意图,图片地址："));
    auto *diagramLayout = new QVBoxLayout(diagram);
    diagramLayout->addWidget(cell(page, 43, -1, 90));
    grid->addWidget(diagram, 3, 7, 5, 1);

    auto *icons = new QHBoxLayout;
    auto *caption = new QLineEdit(QStringLiteral("图标地址:"));
    caption->setReadOnly(true);
    caption->setFixedWidth(CellWidth);
    icons->addWidget(caption);
    for (int i = 44; i <= 51; ++i)
        icons->addWidget(cell(page, i, -1));
    grid->addLayout(icons, 8, 0, 1, 8);
    grid->addWidget(cell(page, 52, -1), 9, 0, 1, 8);

    // The heading row, the size rows and the tip heading read centred, as in
    // the chart; the alignment holds through every later change of the text.
    for (int i = 5; i <= 41; ++i)
        centre(qobject_cast<QPlainTextEdit *>(page.box(rtb11(i))));
}

// The border colour and the picture quality, and the two material buttons,
// in frames of their own below the action buttons.
void layOutTools(ModulePage &page, QGroupBox *codeFrame)
{
    auto *row = new QHBoxLayout;
    auto *options = new QGroupBox;
    auto *optionsLayout = new QHBoxLayout(options);
    for (const auto &f : page.module().fields) {
        if (f.kind != FieldKind::Colour && f.kind != FieldKind::Combo)
            continue;
        optionsLayout->addWidget(new QLabel(f.label));
        optionsLayout->addWidget(f.kind == FieldKind::Colour ? page.findChild<QWidget *>(f.swatchName)
                                                             : page.box(f.name));
    }
    auto *materials = new QGroupBox(QStringLiteral("素材包下载"));
    auto *materialsLayout = new QHBoxLayout(materials);
    materialsLayout->addWidget(page.button(PackButton));
    materialsLayout->addWidget(page.button(MoreButton));
    row->addWidget(options);
    row->addWidget(materials);
    row->addStretch();
    qobject_cast<QVBoxLayout *>(codeFrame->layout())->addLayout(row);
}

void setUp(ModulePage &page)
{
    layOutChart(page);
    layOutTools(page, page.actionsFrame());

    // Choosing a quality here chooses it on 描述一's list too, which is the one
    // every save reads.
    if (auto *list = qobject_cast<QComboBox *>(page.box(QualityList))) {
        auto copy = [](const QString &text) {
            if (auto *quality = findDescriptionControl<QComboBox>(QStringLiteral("Combo7(0)")))
                quality->setCurrentText(text);
        };
        QObject::connect(list, &QComboBox::textActivated, &page, copy);
        QObject::connect(list, &QComboBox::currentTextChanged, &page, copy);
    }
}

Module makeSizeChart()
{
    Module m;
    m.id = QStringLiteral("sizechart");
    m.caption = QStringLiteral("规格表生成");
    m.templateFile = QStringLiteral("sizechart.html");
    m.templateBox = rtb11(1);
    m.codeBox = rtb11(0);
    m.codeBoxInitial = QStringLiteral("代码生成区");
    m.buttonArray = QStringLiteral("Command32");
    m.buttons = standardButtons({{QStringLiteral("预览效果"), Action::Preview},
                                 {QStringLiteral("生成代码"), Action::Generate},
                                 {QStringLiteral("复制代码"), Action::Copy},
                                 {QStringLiteral("导出"), Action::Export},
                                 {QStringLiteral("导入"), Action::Import}});
    m.wholePage = true;
    m.previewWindow = PreviewWindowKind::Form7;
    m.previewSize = QSize(733, 523); // 11000 x 7850 twips at 15 twips per pixel
    auto custom = [&m](int index, const QString &caption, std::function<void(ModulePage &)> run, bool inRow) {
        Button b;
        b.index = index;
        b.caption = caption;
        b.run = std::move(run);
        b.inRow = inRow;
        m.buttons.append(b);
    };
    custom(PackButton, QStringLiteral("素下载材"), downloadPack, false);
    custom(MoreButton, QStringLiteral("更多素材"), openMoreMaterials, false);
    custom(RenderButton, QStringLiteral("生成图片"), [](ModulePage &page) { requestRender(page, RenderButton); },
           true);
    m.groups = {Group{}};
    m.frameActions = true;

    auto field = [&m](int i, const QString &defaultText, const QString &search) {
        Field f;
        f.name = rtb11(i);
        f.defaultText = defaultText;
        f.kind = FieldKind::MultiLine;
        f.group = 0;
        m.fields << f;
        m.lines << f.name;
        return Step{search, f.name, {}};
    };
    // Boxes in index order, which is also the data file's; the steps follow the
    // chart's own substitution order further down.
    QHash<QString, Step> steps;
    auto add = [&](int i, const QString &defaultText, const QString &search) {
        steps.insert(search, field(i, defaultText, search));
    };
    add(2, QStringLiteral("岫云斋"), QStringLiteral("[标题]"));
    add(3, QStringLiteral("产品尺寸"), QStringLiteral("[产品尺寸]"));
    add(4, samplePicture(60, QSize(710, 100)), QStringLiteral("[图片一]"));
    const QStringList headings = {QStringLiteral("尺 码"), QStringLiteral("肩 宽"), QStringLiteral("衣 长"),
                                  QStringLiteral("胸 围"), QStringLiteral("袖 长"), QStringLiteral("腰 围"),
                                  QStringLiteral("下摆围")};
    const QStringList headingSearches = {QStringLiteral("[尺码]"), QStringLiteral("[肩宽]"), QStringLiteral("[衣长]"),
                                         QStringLiteral("[胸围]"), QStringLiteral("[袖长]"), QStringLiteral("[腰围]"),
                                         QStringLiteral("[下摆围]")};
    for (int i = 0; i < 7; ++i)
        add(5 + i, headings.at(i), headingSearches.at(i));
    add(12, QStringLiteral("尺寸测量示意图"), QStringLiteral("[示意图]"));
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
    for (int i = 0; i < pictures.size(); ++i)
        add(43 + i, samplePicture(61 + i, i == 0 ? QSize(180, 180) : QSize(80, 80)), pictures.at(i));
    add(52, QStringLiteral("【注】具体洗涤方式和面料详情见水洗标，以收到的商品实物为准。"), QStringLiteral("[注]"));

    m.fields << colourField(QStringLiteral("边框颜色"), QStringLiteral("Text18(65)"), QStringLiteral("Text18(66)"),
                            QStringLiteral("Label34(77)"), QStringLiteral("14258676"), 0);
    m.lines << QStringLiteral("Text18(65)");
    {
        Field quality;
        quality.name = QualityList;
        quality.label = QStringLiteral("生成图片质量:");
        quality.kind = FieldKind::Combo;
        quality.items = {QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
                         QStringLiteral("70"),  QStringLiteral("60"), QStringLiteral("50")};
        quality.defaultText = QStringLiteral("80");
        quality.group = 0;
        m.fields << quality;
    }

    QStringList order = {QStringLiteral("[标题]"), QStringLiteral("[产品尺寸]"), QStringLiteral("[图片一]")};
    order << pictures << headingSearches << QStringLiteral("[示意图]");
    for (const auto &size : sizes())
        order << QStringLiteral("[%1码]").arg(size);
    order << QStringLiteral("[温馨提示]") << QStringLiteral("[提示]") << QStringLiteral("[注]");
    for (const auto &size : sizes())
        for (int v = 1; v <= 6; ++v)
            order << QStringLiteral("[%1%2]").arg(size).arg(v);
    for (const auto &search : order)
        m.steps << steps.value(search);
    m.steps << Step{QStringLiteral("[颜色]"), QStringLiteral("Text18(66)"), {}};

    m.refusal = refusalFor(QStringLiteral("规格表生成"));
    m.setup = setUp;
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("sizechart", makeSizeChart);
static const bool lanqi_sizechart_renders = registerRenderPage("sizechart", &renderPage);

} // namespace lanqi
