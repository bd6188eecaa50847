// 描述一: a 750-pixel clothing description with a product block, four index
// tables, highlights, product pictures and six detail blocks; it renders to a
// picture and fills its fourteen picture fields from a folder in one go.
#include "core/substitution.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "framework/renderservice.h"
#include "framework/shell.h"
#include "modules/common/standard.h"
#include "modules/description/quality.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lanqi {

namespace {

QString rtb1(int i) { return QStringLiteral("RichTextBox1(%1)").arg(i); }
QString rtb11(int i) { return QStringLiteral("RichTextBox11(%1)").arg(i); }

const QString FolderBox = QStringLiteral("Text18(72)");
const QString ExtensionList = QStringLiteral("Combo7(2)");
constexpr int RenderButton = 5;
constexpr int FirstPicker = 6;
constexpr int BatchButton = 20;

constexpr int ProductGroup = 0;
constexpr int PictureGroup = 1;

// The fourteen picture fields in box order, the detail texts skipped: the
// order of the pickers "选择" and of the batch import's numbered files.
QStringList pictureFields()
{
    QStringList names;
    for (int i = 53; i <= 60; ++i)
        names << rtb11(i);
    for (int i = 61; i <= 71; i += 2)
        names << rtb11(i);
    return names;
}

// The size each picture is shown at: the template's own sizes, and the full
// description width where the template only limits it.
QSize samplePictureSize(int k)
{
    if (k == 0)
        return QSize(401, 532);
    if (k <= 2)
        return QSize(450, 311);
    if (k <= 4)
        return QSize(650, 650);
    return QSize(750, 500);
}

struct IndexTable {
    int title;       // first box of the table: title, grade words, marks
    QString heading; // title default and placeholder
    QChar letter;
    QStringList grades;
};

const QList<IndexTable> &indexTables()
{
    static const QList<IndexTable> tables = {
        {17,
         QStringLiteral("厚度指数"),
         u'A',
         {QStringLiteral("偏薄"), QStringLiteral("适中"), QStringLiteral("偏厚"), QStringLiteral("超厚")}},
        {26,
         QStringLiteral("长短指数"),
         u'B',
         {QStringLiteral("超短"), QStringLiteral("偏短"), QStringLiteral("常规"), QStringLiteral("偏长")}},
        {35,
         QStringLiteral("弹力指数"),
         u'C',
         {QStringLiteral("超弹"), QStringLiteral("中弹"), QStringLiteral("微弹"), QStringLiteral("无弹")}},
        {44,
         QStringLiteral("修身指数"),
         u'D',
         {QStringLiteral("宽松"), QStringLiteral("一般"), QStringLiteral("修身"), QStringLiteral("紧身")}},
    };
    return tables;
}

Field box(const QString &name, const QString &label, const QString &defaultText, int group, int picker = -1)
{
    Field f;
    f.name = name;
    f.label = label;
    f.defaultText = defaultText;
    f.kind = FieldKind::MultiLine;
    f.group = group;
    f.sideButton = picker;
    // Addresses, pickers and headings one line tall; the detail texts two.
    f.size = QSize(-1, picker >= 0 || name.startsWith(u"RichTextBox1(") ? 28 : 44);
    return f;
}

// A box of the product block, placed as the description shows it.
Field cellBox(const QString &name, const QString &defaultText, GridCell cell, QSize size, bool centred = false)
{
    Field f = box(name, {}, defaultText, ProductGroup);
    f.cell = cell;
    f.size = size;
    f.centred = centred;
    return f;
}

// The folder of a batch import as the naming step uses it: native separators,
// no doubled separator anywhere (a folder browser may hand back a root, which
// already ends in one), and exactly one separator at the end. Cleaning the
// path keeps a network path's leading pair, which a blind replacement of every
// doubled backslash would break.
QString batchFolder(const QString &chosen)
{
    QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(chosen)));
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

// Steps 5 to 7 of the batch import: name the fourteen fields after the
// numbered files, clear those that do not exist, and say how it went.
void nameBatchPictures(ModulePage &page)
{
    const QString folder = page.text(FolderBox);
    const QString extension = page.text(ExtensionList);
    const QStringList fields = pictureFields();
    for (int k = 1; k <= fields.size(); ++k)
        page.setText(fields.at(k - 1), folder + QString::number(k) + u'.' + extension);
    bool complete = true;
    for (const auto &name : fields) {
        if (!QFileInfo::exists(page.text(name)))
            page.setText(name, QString());
        complete = complete && !page.text(name).isEmpty();
    }
    if (complete)
        dialogs().message(QStringLiteral("成功导入所有图片！"), QStringLiteral("恭喜！"));
    else
        dialogs().message(QStringLiteral("请检查是否成功导入所有图片！"), QStringLiteral("温馨提示！"));
}

void batchImport(ModulePage &page)
{
    dialogs().message(QStringLiteral("批量导入只能识别文件名：1-14 的图片文件，如：1.JPG，以此推类！"),
                      QStringLiteral("温馨提示！"));
    const QString chosen = dialogs().browseFolder(QStringLiteral("请选择软件安装路径："));
    if (chosen.isEmpty()) {
        page.setText(FolderBox, QString());
        return;
    }
    page.setText(FolderBox, batchFolder(chosen));
    nameBatchPictures(page);
}

void pickPicture(ModulePage &page, const QString &field)
{
    MainWindowLock lock;
    const QString path = openPicture(QStringLiteral("打开文件"));
    if (!path.isEmpty())
        page.setText(field, QDir::toNativeSeparators(path));
}

// The render page: the preview page with its border and scroll bars hidden,
// so that the picture shows the page and nothing around it.
Outcome renderPage(const Module &m, const Values &values)
{
    QString page = pageWithCode(templateText(m, values));
    replaceAll(page, QStringLiteral("<!DOCTYPE html>"),
               QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style><!DOCTYPE html>"));
    return substituteText(m, values, page);
}

void setUp(ModulePage &page)
{
    // A gap between the index tables of the left and the right column.
    page.groupGrid(ProductGroup)->setColumnMinimumWidth(4, 16);
    bindPictureQuality(page, QStringLiteral("Combo7(0)"), QualityList::Shown);
    // A click in the extension list names the pictures again, once there is a
    // folder to name them after.
    if (auto *list = qobject_cast<QComboBox *>(page.box(ExtensionList)))
        QObject::connect(list, &QComboBox::textActivated, &page, [&page] {
            if (!page.text(FolderBox).isEmpty())
                nameBatchPictures(page);
        });
}

Module makeDesc1()
{
    Module m = openModule({.id = QStringLiteral("desc1"),
                           .caption = QStringLiteral("描述一"),
                           .templateFile = QStringLiteral("desc1.html"),
                           .templateBox = rtb11(76),
                           .codeBox = rtb11(75),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command33")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("导入"), Action::Import}});
    m.placement = {3, QStringLiteral("SSTab15"), 1};
    {
        Button b;
        b.index = RenderButton;
        b.caption = QStringLiteral("生成图片");
        b.action = Action::Render;
        m.buttons.append(b);
    }
    m.renderPage = renderPage;
    const QStringList pictures = pictureFields();
    for (int k = 0; k < pictures.size(); ++k) {
        Button b;
        b.index = FirstPicker + k;
        b.caption = QStringLiteral("选择");
        b.inRow = false;
        m.buttons.append(b);
    }
    {
        Button b;
        b.index = BatchButton;
        b.caption = QStringLiteral("批量导入图片");
        b.inRow = false;
        m.buttons.append(b);
    }
    m.previewArmsTimer = false;
    m.groups = {Group{}, Group{}};
    m.frameActions = true;

    // The product block as the description shows it: the name and parameter
    // texts, then the four index tables, each a title over a row of grade words
    // over a row of marks (two tables side by side), the colours and the
    // picture quality below.
    m.fields << cellBox(rtb1(15), QStringLiteral("商品名称/CLOTHINGPARAMETERS"), {0, 0, 1, 9}, {-1, 28})
             << cellBox(rtb11(73), QStringLiteral("这里输入文字！建议中文不要超过15个字，英文不要超过30个字！"),
                        {1, 0, 1, 9}, {-1, 48})
             << cellBox(rtb1(16), QStringLiteral("服装参数/CLOTHINGPARAMETERS"), {2, 0, 1, 9}, {-1, 28})
             << cellBox(rtb11(74), QStringLiteral("这里输入文字！建议中文不要超过75个字，英文不要超过150个字！"),
                        {3, 0, 1, 9}, {-1, 48});
    for (int t = 0; t < indexTables().size(); ++t) {
        const IndexTable &table = indexTables().at(t);
        const int top = 4 + (t / 2) * 3;
        const int left = (t % 2) * 5;
        m.fields << cellBox(rtb1(table.title), table.heading, {top, left, 1, 4}, {-1, 28});
        for (int i = 0; i < 4; ++i)
            m.fields << cellBox(rtb1(table.title + 1 + i), table.grades.at(i), {top + 1, left + i}, {64, 28}, true);
        for (int i = 0; i < 4; ++i)
            m.fields << cellBox(rtb1(table.title + 5 + i), QStringLiteral("√"), {top + 2, left + i}, {64, 28}, true);
    }
    // Both pairs start black, as the template gets them. (The form once started
    // with #F491D9 in their decimal boxes, so a design saved untouched came back
    // pink; the form now starts a decimal box on the colour shown, and a file
    // holding 14258676 still brings back #F491D9.)
    Field fontColour = colourField(QStringLiteral("字体颜色:"), QStringLiteral("Text18(67)"),
                                   QStringLiteral("Text18(68)"), QStringLiteral("Label34(89)"),
                                   QStringLiteral("14258676"), ProductGroup, QStringLiteral("#000000"));
    fontColour.cell = {10, 1};
    Field borderColour = colourField(QStringLiteral("边框颜色:"), QStringLiteral("Text18(69)"),
                                     QStringLiteral("Text18(70)"), QStringLiteral("Label34(87)"),
                                     QStringLiteral("14258676"), ProductGroup, QStringLiteral("#000000"));
    borderColour.cell = {10, 3};
    m.fields << fontColour << borderColour;
    {
        Field quality;
        quality.name = QStringLiteral("Combo7(0)");
        quality.label = QStringLiteral("生成的图片质量:");
        quality.kind = FieldKind::Combo;
        quality.items = qualityItems();
        quality.defaultText = QString::number(RenderService::DefaultQuality);
        quality.group = ProductGroup;
        quality.cell = {10, 6, 1, 2};
        m.fields << quality;
    }

    // The four headings, each above its pictures and detail texts.
    const QStringList productLabels
        = {QStringLiteral("宝贝图片一:"), QStringLiteral("宝贝图片二:"), QStringLiteral("宝贝图片三:"),
           QStringLiteral("宝贝图片四:"), QStringLiteral("宝贝图片五:"), QStringLiteral("宝贝图片六:")};
    const QStringList detailLabels
        = {QStringLiteral("宝贝文案一:"), QStringLiteral("宝贝文案二:"), QStringLiteral("宝贝文案三:"),
           QStringLiteral("宝贝文案四:"), QStringLiteral("宝贝文案五:"), QStringLiteral("宝贝文案六:")};
    const QStringList detailDefaults
        = {QStringLiteral("图片一文字介绍！"), QStringLiteral("图片二文字介绍！"), QStringLiteral("图片三文字介绍！"),
           QStringLiteral("图片四文字介绍！"), QStringLiteral("图片五文字介绍！"), QStringLiteral("图片六文字介绍！")};
    auto picture = [&](int i, const QString &label) {
        const int k = int(pictures.indexOf(rtb11(i)));
        return box(rtb11(i), label, samplePicture(40 + k, samplePictureSize(k)), PictureGroup, FirstPicker + k);
    };
    m.fields << box(rtb1(10), {}, QStringLiteral("产品展示/show details"), PictureGroup)
             << picture(53, QStringLiteral("图片地址一:"))
             << box(rtb1(12), {}, QStringLiteral("亮点展示/show details"), PictureGroup)
             << picture(54, QStringLiteral("亮点图片一:")) << picture(55, QStringLiteral("亮点图片二:"))
             << box(rtb1(13), {}, QStringLiteral("宝贝展示/show details"), PictureGroup);
    for (int i = 0; i < 5; ++i)
        m.fields << picture(56 + i, productLabels.at(i));
    m.fields << box(rtb1(14), {}, QStringLiteral("细节展示/show details"), PictureGroup);
    for (int k = 0; k < 6; ++k)
        m.fields << picture(61 + 2 * k, productLabels.at(k))
                 << box(rtb11(62 + 2 * k), detailLabels.at(k), detailDefaults.at(k), PictureGroup);
    {
        Field extension;
        extension.name = ExtensionList;
        extension.kind = FieldKind::Combo;
        extension.items = {QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png")};
        extension.defaultText = QStringLiteral("jpg");
        extension.group = PictureGroup;
        extension.sideButton = BatchButton;
        extension.size = QSize(80, -1);
        m.fields << extension;
    }

    // A hidden box: the folder of the last batch import.
    Field folder;
    folder.name = FolderBox;
    folder.kind = FieldKind::Hidden;
    m.fields << folder;

    auto step = [&m](const QString &search, const QString &field) { m.steps.append(Step{search, field, {}}); };
    step(QStringLiteral("[产品信息]"), rtb1(10));
    step(QStringLiteral("[图片一]"), rtb11(53));
    step(QStringLiteral("[商品名称]"), rtb1(15));
    step(QStringLiteral("[名称文案]"), rtb11(73));
    step(QStringLiteral("[服装参数]"), rtb1(16));
    step(QStringLiteral("[参数文案]"), rtb11(74));
    for (const auto &t : indexTables()) {
        step(QStringLiteral("[%1]").arg(t.heading), rtb1(t.title));
        for (int i = 1; i <= 4; ++i)
            step(QStringLiteral("[%1%1%2]").arg(t.letter).arg(i), rtb1(t.title + i));
        for (int i = 1; i <= 4; ++i)
            step(QStringLiteral("[%1%2]").arg(t.letter).arg(i), rtb1(t.title + 4 + i));
    }
    step(QStringLiteral("[字体颜色]"), QStringLiteral("Text18(68)"));
    step(QStringLiteral("[表格颜色]"), QStringLiteral("Text18(70)"));
    step(QStringLiteral("[亮点展示]"), rtb1(12));
    step(QStringLiteral("[图片二]"), rtb11(54));
    step(QStringLiteral("[图片三]"), rtb11(55));
    step(QStringLiteral("[产品展示]"), rtb1(13));
    const QStringList numerals = {QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                  QStringLiteral("七"), QStringLiteral("八")};
    for (int i = 0; i < 5; ++i)
        step(QStringLiteral("[图片%1]").arg(numerals.at(i)), rtb11(56 + i));
    step(QStringLiteral("[细节展示]"), rtb1(14));
    const QStringList detailPictures = {QStringLiteral("九"),   QStringLiteral("十"),   QStringLiteral("十一"),
                                        QStringLiteral("十二"), QStringLiteral("十三"), QStringLiteral("十四")};
    const QStringList detailTexts = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
    for (int k = 0; k < 6; ++k) {
        step(QStringLiteral("[图片%1]").arg(detailPictures.at(k)), rtb11(61 + 2 * k));
        step(QStringLiteral("[细节文案%1]").arg(detailTexts.at(k)), rtb11(62 + 2 * k));
    }

    // The data file leaves out the "[产品展示]" heading.
    m.lines << rtb1(10) << rtb1(12) << rtb1(14) << rtb1(15) << rtb1(16);
    for (int i = 17; i <= 52; ++i)
        m.lines << rtb1(i);
    for (int i = 53; i <= 74; ++i)
        m.lines << rtb11(i);
    m.lines << QStringLiteral("Text18(67)") << QStringLiteral("Text18(69)");
    m.refusal = refusalFor(QStringLiteral("描述一"));
    return m;
}

PageHooks desc1Hooks()
{
    PageHooks hooks{.setup = setUp};
    const QStringList pictures = pictureFields();
    for (int k = 0; k < pictures.size(); ++k) {
        const QString field = pictures.at(k);
        hooks.buttons.insert(FirstPicker + k, [field](ModulePage &page) { pickPicture(page, field); });
    }
    hooks.buttons.insert(BatchButton, batchImport);
    return hooks;
}

} // namespace

LANQI_REGISTER_MODULE("desc1", makeDesc1);
LANQI_REGISTER_PAGE_HOOKS("desc1", desc1Hooks);

} // namespace lanqi
