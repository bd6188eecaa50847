// 客服模块生成: the 950-pixel customer-service panel, a title block and nine
// service persons with their avatars, online status and nicknames, grouped by
// three heading strips placed in front of any person.
#include "core/colour.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/numerals.h"
#include "modules/common/standard.h"
#include "modules/service/hosts.h"

#include <QGroupBox>
#include <QLayout>
#include <QWebEngineView>

namespace lanqi {

namespace {

QString indexed(const char16_t *array, int i) { return QString::fromUtf16(array) + QStringLiteral("(%1)").arg(i); }
QString nickname(int k) { return indexed(u"客服1昵称", k); }
QString account(int k) { return indexed(u"旺旺一", k); } // 0-8 as typed, 9-17 encoded
QString avatar(int k) { return indexed(u"头像链接一", k); }
QString title(int k) { return indexed(u"标题客服中心", k); } // 标题一, three headings, 标题二
QString colour(int k) { return indexed(u"颜色值", k); }      // 0-10 decimal, 11-21 what the template takes
QString colourText(int k) { return colour(k + 11); }

// The colour settings in the order of their boxes.
enum ColourSetting {
    PanelBackground,
    Border,
    TitleOne,
    TitleTwo,
    PreSaleText,
    AfterSaleText,
    ComplaintsText,
    PreSaleBackground,
    AfterSaleBackground,
    ComplaintsBackground,
    Nickname,
    ColourCount
};

// The three heading strips: their template box, the box of the person they
// stand before, the marker word in front of each person, and the placeholders
// inside the strip.
struct Heading {
    const char16_t *templateBox;
    const char16_t *templateFile;
    const char16_t *position;
    const char16_t *positionList;
    const char16_t *marker;
    const char16_t *startPosition;
    int textColour;
    int backgroundColour;
    int title;
    const char16_t *colourMark;
    const char16_t *backgroundMark;
    const char16_t *textMark;
};
const Heading headings[] = {
    {u"售前代码", u"service_presale.html", u"售前排名", u"Combo1", u"售前", u"1", PreSaleText, PreSaleBackground, 1,
     u"售前颜色", u"售前背景", u"售前客服"},
    {u"售后代码", u"service_aftersale.html", u"售后排名", u"Combo2", u"售后", u"7", AfterSaleText, AfterSaleBackground,
     2, u"售后颜色", u"售后背景", u"售后客服"},
    {u"投诉建议代码", u"service_complaints.html", u"投诉建议排名", u"Combo3", u"投诉建议", u"9", ComplaintsText,
     ComplaintsBackground, 3, u"投述颜色", u"投述背景", u"投述建议"},
};

QString text(const char16_t *t) { return QString::fromUtf16(t); }

Field line(const QString &name, const QString &label, const QString &value, int group, GridCell cell = {})
{
    Field f = lineField(name, label, value, group);
    f.cell = cell;
    return f;
}

Field list(const QString &name, const QString &label, const QString &widget, const QStringList &captions,
           const QStringList &values, const QString &start, int group, GridCell cell = {})
{
    Field f = line(name, label, start, group, cell);
    f.kind = FieldKind::Choice;
    f.choiceStyle = ChoiceStyle::List;
    f.widgetName = widget;
    f.items = captions;
    f.choiceValues = values;
    return f;
}

Field colourSetting(int k, const QString &label, const QString &decimal, const QString &text, int group,
                    GridCell cell = {})
{
    Field f = colourField(label, colour(k), colourText(k), indexed(u"显示颜色", k), decimal, group);
    // The template box starts on its own text; the decimal box starts on the
    // number of that colour, so a design saved untouched comes back as shown.
    f.hexDefault = text;
    f.cell = cell;
    return f;
}

QStringList numbers(int from, int to)
{
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << QString::number(n);
    return list;
}

// The panel is 950 pixels wide and the tab only a little wider: the preview
// gives up the margins around it so that the last person is not cut off. It is
// about 100 pixels high, so the settings get the height the panel does not need.
void fitPreview(ModulePage &page)
{
    QGroupBox *frame = page.frame(QStringLiteral("Frame19"));
    if (!frame || !frame->layout() || !frame->parentWidget())
        return;
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    frame->parentWidget()->setMaximumHeight(150); // the browser's place, shared with the code frame
    page.browser()->setMinimumHeight(110);
    page.layout()->setContentsMargins(2, 6, 2, 2);
}

Module makeService()
{
    Module m = openModule({.id = QStringLiteral("service"),
                           .caption = QStringLiteral("客服模块生成"),
                           .templateFile = QStringLiteral("service.html"),
                           .templateBox = QStringLiteral("客服源代码"),
                           .codeBox = QStringLiteral("显示客服代码"),
                           .codeBoxInitial = QStringLiteral("代码显示框\n"),
                           .buttonArray = QStringLiteral("Command7")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    const QStringList buttonNames = {QStringLiteral("预览效果"), QStringLiteral("Command7"), QStringLiteral("Command9"),
                                     QStringLiteral("Command19"), QStringLiteral("Command20")};
    for (int i = 0; i < m.buttons.size(); ++i)
        m.buttons[i].objectName = buttonNames.at(i);
    m.buttons[0].busyCaption = QStringLiteral("正在生成");
    m.buttons[1].busyCaption = QStringLiteral("正在生成");
    m.placement = {4, QStringLiteral("SSTab14"), 1};
    // The panel is a page of its own: the preview shows it without the shop
    // page around it.
    m.wholePage = true;

    enum { Titles, Frame, Persons };
    m.groups = {Group{QStringLiteral("标题设置")}, Group{QStringLiteral("边框设置"), {}, {}, 5},
                Group{QStringLiteral("客服设置"), {}, {}, 3}};

    // Titles and headings, each heading with its colours and its place.
    m.fields << line(title(0), QStringLiteral("标题一:"), QStringLiteral("客服中心"), Titles, {0, 1})
             << colourSetting(TitleOne, QStringLiteral("颜色:"), QStringLiteral("12632256"), QStringLiteral("#CCCCCC"),
                              Titles, {0, 4})
             << line(title(4), QStringLiteral("标题二:"), QStringLiteral("Server Center"), Titles, {1, 1})
             << colourSetting(TitleTwo, QStringLiteral("颜色:"), QStringLiteral("12632256"), QStringLiteral("#CCCCCC"),
                              Titles, {1, 4});
    const QStringList headingLabels
        = {QStringLiteral("说明文字1:"), QStringLiteral("说明文字2:"), QStringLiteral("说明文字3:")};
    const QStringList headingDefaults
        = {QStringLiteral("售前服务"), QStringLiteral("售后客服"), QStringLiteral("投述建议")};
    for (int h = 0; h < 3; ++h) {
        const Heading &heading = headings[h];
        const int row = 2 + h;
        m.fields << line(title(heading.title), headingLabels.at(h), headingDefaults.at(h), Titles, {row, 1})
                 << colourSetting(heading.textColour, QStringLiteral("文字颜色:"), QStringLiteral("8421504"),
                                  QStringLiteral("#333333"), Titles, {row, 4})
                 << colourSetting(heading.backgroundColour, QStringLiteral("背景颜色:"), QStringLiteral("4227200"),
                                  QStringLiteral("#CCCC99"), Titles, {row, 7});
        Field place = list(text(heading.position), QStringLiteral("排在第:"), text(heading.positionList), numbers(1, 9),
                           {}, text(heading.startPosition), Titles, {row, 10});
        place.hint = QStringLiteral("个客服前");
        m.fields << place;
    }

    // The panel box: background, border and the nickname colour.
    Field background
        = colourSetting(PanelBackground, QStringLiteral("背景颜色:"), QStringLiteral("16777215"), {}, Frame);
    background.colourFormat = QStringLiteral("background:%1;"); // no rule at all until one is picked
    Field width = list(QStringLiteral("粗细"), QStringLiteral("边框粗细:"), QStringLiteral("Combo5"), numbers(0, 5), {},
                       QStringLiteral("1"), Frame);
    width.editable = true;
    width.hint = QStringLiteral("PX");
    m.fields << background
             << colourSetting(Border, QStringLiteral("边框颜色:"), QStringLiteral("12632256"),
                              QStringLiteral("#CCCCCC"), Frame)
             << list(QStringLiteral("样式"), QStringLiteral("边框样式:"), QStringLiteral("Combo4"),
                     {QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线")},
                     {QStringLiteral("solid"), QStringLiteral("dashed"), QStringLiteral("dotted")},
                     QStringLiteral("solid"), Frame)
             << width
             << colourSetting(Nickname, QStringLiteral("客服昵称颜色:"), QStringLiteral("0"), QStringLiteral("#000000"),
                              Frame);

    // The nine persons, one row each.
    const QString sampleAccount = QStringLiteral("岫云斋");
    for (int k = 0; k < 9; ++k) {
        const QString n = QString::number(k + 1);
        Field face = line(avatar(k), QStringLiteral("客服%1头像链接:").arg(n), sampleAvatar(k + 1), Persons);
        face.linkCheck = true;
        face.hint = QStringLiteral("*头像必需为60*60");
        m.fields << line(nickname(k), QStringLiteral("客服%1昵称:").arg(n), QStringLiteral("店小二"), Persons)
                 << line(account(k), QStringLiteral("客服%1旺旺号:").arg(n), sampleAccount, Persons) << face
                 << hiddenField(account(k + 9), toUtf8Link(sampleAccount));
        m.derived << Derived{account(k + 9), account(k), toUtf8Link, fromUtf8Link};
    }
    for (const Heading &heading : headings)
        m.fields << hiddenField(text(heading.templateBox), resourceText(text(heading.templateFile)));
    m.fields << hiddenField(QStringLiteral("去WEB边"),
                            QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style>"));

    // Substitution. Each strip goes where its marker and place meet; the
    // markers left over are removed. A person's markers stand in the order
    // pre-sale, after-sale, complaints, so strips sharing a person keep it.
    m.steps = hostSteps();
    for (const Heading &heading : headings) {
        m.steps << Step{text(heading.marker), text(heading.templateBox), {}, {}, text(heading.position)};
        for (int k = 1; k <= 9; ++k)
            m.steps << Step{text(heading.marker) + QString::number(k), {}, {}};
    }
    m.steps << Step{QStringLiteral("实虚点"), QStringLiteral("样式"), {}}
            << Step{QStringLiteral("粗细"), QStringLiteral("粗细"), {}}
            << Step{QStringLiteral("背景颜色"), colourText(PanelBackground), {}}
            << Step{QStringLiteral("边框颜色"), colourText(Border), {}}
            << Step{QStringLiteral("客服颜色"), colourText(TitleOne), {}}
            << Step{QStringLiteral("客服中心"), title(0), {}}
            << Step{QStringLiteral("标题颜色"), colourText(TitleTwo), {}}
            << Step{QStringLiteral("标题二"), title(4), {}};
    for (const Heading &heading : headings)
        m.steps << Step{text(heading.colourMark), colourText(heading.textColour), {}}
                << Step{text(heading.backgroundMark), colourText(heading.backgroundColour), {}}
                << Step{text(heading.textMark), title(heading.title), {}};
    m.steps << Step{QStringLiteral("客服昵称颜色"), colourText(Nickname), {}};
    // Generated code keeps an empty line here; the preview hides the page's edge.
    m.steps << Step{QStringLiteral("去掉WEB边"), {}, {}, QStringLiteral("去WEB边")};
    for (int k = 0; k < 9; ++k)
        m.steps << Step{QStringLiteral("旺旺%1号").arg(chineseNumeral(k + 1)), account(k + 9), {}};
    for (int k = 0; k < 9; ++k)
        m.steps << Step{QStringLiteral("图片地址%1").arg(chineseNumeral(k + 1)), avatar(k), {}};
    for (int k = 0; k < 9; ++k)
        m.steps << Step{QStringLiteral("客服昵称%1").arg(chineseNumeral(k + 1)), nickname(k), {}};

    // The data file: titles, colours (decimal), border and places, then the persons.
    for (int t : {0, 1, 2, 3, 4})
        m.lines << title(t);
    for (int c : {PanelBackground, Border, TitleOne, PreSaleText, AfterSaleText, ComplaintsText, PreSaleBackground,
                  AfterSaleBackground, ComplaintsBackground, TitleTwo, Nickname})
        m.lines << colour(c);
    m.lines << QStringLiteral("样式");
    for (const Heading &heading : headings)
        m.lines << text(heading.position);
    m.lines << QStringLiteral("粗细");
    for (auto box : {nickname, account, avatar})
        for (int k = 0; k < 9; ++k)
            m.lines << box(k);
    for (int k = 0; k < 9; ++k)
        m.clearOnImport << avatar(k);
    m.refusal = refusalFor(QStringLiteral("950客服模块"));

    m.tabPreview.browser = QStringLiteral("WebBrowser2");
    m.tabPreview.frame = QStringLiteral("Frame19");
    m.tabPreview.codeFrame = QStringLiteral("Frame14");
    m.tabPreview.startupFile = QStringLiteral("372810469a.htm");
    return m;
}

PageHooks serviceHooks() { return {.setup = fitPreview}; }

} // namespace

LANQI_REGISTER_MODULE("service", makeService);
LANQI_REGISTER_PAGE_HOOKS("service", serviceHooks);

} // namespace lanqi
