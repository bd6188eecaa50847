// 旺旺代码生成: a link around the platform's online-status picture that opens
// a chat with the seller's account, and the two addresses cut out of it.
#include "core/colour.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/standard.h"
#include "modules/service/hosts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace lanqi {

namespace {

QString text7(int i) { return QStringLiteral("Text7(%1)").arg(i); }

Field line(const QString &name, const QString &label, const QString &value, int group, const QString &hint = {})
{
    Field f = lineField(name, label, value, group);
    f.hint = hint;
    return f;
}

Field options(const QString &name, const QStringList &captions, const QStringList &names, const QStringList &values,
              const QString &start, int group)
{
    Field f = optionsField(name, captions, names, values, group);
    f.defaultText = start;
    return f;
}

// What each style looks like: the small round icon of style one, the button of
// style two; online in colour, offline in grey, on the phone in green.
QPixmap statusSample(int style, int state)
{
    const QColor colours[] = {QColor(0xFF, 0x88, 0x00), QColor(0xB0, 0xB0, 0xB0), QColor(0x2E, 0xA0, 0x3C)};
    const QString words[] = {QStringLiteral("和我联系"), QStringLiteral("给我留言"), QStringLiteral("手机在线")};
    const QSize size = style == 0 ? QSize(16, 16) : QSize(77, 19);
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[state]);
    if (style == 0) {
        p.drawEllipse(QRectF(1, 1, 14, 14));
    } else {
        p.drawRoundedRect(QRectF(0.5, 0.5, 76, 18), 3, 3);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(16, 0, 61, 19), Qt::AlignCenter, words[state]);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 5, 9, 9));
    }
    if (state == 2) { // a phone beside the icon
        p.setBrush(Qt::white);
        const QRectF phone = style == 0 ? QRectF(5.5, 3.5, 5, 9) : QRectF(6, 6, 5, 7);
        p.drawRect(phone);
    }
    return pix;
}

// Each style option stands beside the pictures of its look.
void showStyleSamples(ModulePage &page)
{
    QGridLayout *grid = page.groupGrid(0);
    const QStringList states = {QStringLiteral("在线状态:"), QStringLiteral("离线状态:"), QStringLiteral("手机在线:")};
    QButtonGroup *styles = page.optionGroup(text7(0));
    QWidget *optionRow = nullptr;
    for (int style = 0; style < 2; ++style) {
        QAbstractButton *option = styles ? styles->button(style) : nullptr;
        if (!grid || !option)
            return;
        optionRow = option->parentWidget();
        auto *row = new QHBoxLayout;
        row->addWidget(option);
        row->addSpacing(16);
        for (int state = 0; state < 3; ++state) {
            row->addWidget(new QLabel(states.at(state)));
            auto *picture = new QLabel;
            picture->setPixmap(statusSample(style, state));
            row->addWidget(picture);
            row->addSpacing(12);
        }
        row->addStretch();
        grid->addLayout(row, grid->rowCount(), 0, 1, -1);
    }
    if (optionRow)
        optionRow->hide(); // the options have moved out of it
}

Module makeWangwang()
{
    Module m = openModule({.id = QStringLiteral("wangwang"),
                           .caption = QStringLiteral("旺旺代码生成"),
                           .templateBox = text7(3),
                           .codeBox = QStringLiteral("Text6"),
                           .codeBoxInitial = QStringLiteral("\n\n网页代码生成区"),
                           .buttonArray = QStringLiteral("Command1")},
                          {{QStringLiteral("生成网页代码"), Action::Generate},
                           {QStringLiteral("复制网页代码"), Action::Copy},
                           {QStringLiteral("复制旺旺连接"), Action::Copy},
                           {QStringLiteral("复制图片连接"), Action::Copy}});
    const QStringList buttonNames = {QStringLiteral("Command1"), QStringLiteral("Command3"), QStringLiteral("Command5"),
                                     QStringLiteral("Command6")};
    for (int i = 0; i < m.buttons.size(); ++i)
        m.buttons[i].objectName = buttonNames.at(i);
    m.buttons[2].copyBox = QStringLiteral("Text10");
    m.buttons[2].message = QStringLiteral("成功复制旺旺连接");
    m.buttons[3].copyBox = QStringLiteral("Text11");
    m.buttons[3].message = QStringLiteral("成功复制图片连接");
    m.placement = {4, QStringLiteral("SSTab14"), 0};
    // The template is whichever of the two the routing option put into its box.
    m.templateInBox = true;

    m.groups = {Group{QStringLiteral("1. 选择在线状态图片风格")}, Group{QStringLiteral("2. 填写你的文字提示信息")},
                Group{QStringLiteral("3. 如果是E客服主号，可选择亮灯是否需要分流")},
                Group{QStringLiteral("4. 点击生成您所需的代码"),
                      {},
                      {QStringLiteral("把生成的代码嵌入到您网站或论坛对应的页面的代码中，即可拥有自己的“互动状态”。"
                                      "右边是实现效果  ---------->")}},
                Group{QStringLiteral("5. 完成，看看效果吧！"), QStringLiteral("Frame5")}};
    m.groups[4].beside = true; // the effect stands to the right of the code, as the note says
    m.actionsGroup = 3;

    const QString direct = resourceText(QStringLiteral("wangwang_direct.html"));
    const QString routed = resourceText(QStringLiteral("wangwang_routed.html"));
    m.fields << options(text7(0), {QStringLiteral("风格<一>"), QStringLiteral("风格<二>")},
                        {QStringLiteral("Option1"), QStringLiteral("Option2")},
                        {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("1"), 0)
             << line(QStringLiteral("Text2"), QStringLiteral("阿里旺旺帐号名："), QStringLiteral("岫云斋"), 1,
                     QStringLiteral("例如：岫云斋"))
             << line(QStringLiteral("Text4"), QStringLiteral("图片提示文案（可选）："),
                     QStringLiteral("点我马上和店主联系哦！"), 1, QStringLiteral("例如：点我马上和店主联系哦！"))
             << options(text7(3), {QStringLiteral("分流"), QStringLiteral("不分流")},
                        {QStringLiteral("Option4"), QStringLiteral("Option3")}, {routed, direct}, direct, 2)
             << line(QStringLiteral("Text10"), {}, QStringLiteral("旺旺代码生成区"), 3)
             << line(QStringLiteral("Text11"), {}, QStringLiteral("图片代码生成区"), 3) << hiddenField(text7(1), direct)
             << hiddenField(text7(2), routed) << hiddenField(text7(4));

    // The encoded account follows the box from its start text on, so the sample
    // account shown at start can be generated without touching the box.
    m.derived << Derived{text7(4), QStringLiteral("Text2"), toUtf8Link, fromUtf8Link};
    m.requirements << Requirement{text7(4), Check::NonEmpty, QStringLiteral("阿里旺旺号名还未添写哦！"),
                                  QStringLiteral("温馨提醒！")};
    m.steps = hostSteps();
    m.steps << Step{QStringLiteral("[名称]"), text7(4), {}} << Step{QStringLiteral("[样式]"), text7(0), {}}
            << Step{QStringLiteral("[xx]"), QStringLiteral("Text4"), {}};
    // The tip stands after both addresses, so whatever it holds cannot cut them short.
    m.extracts << Extract{QStringLiteral("Text10"), QStringLiteral("href=\""), QStringLiteral("\"><img")}
               << Extract{QStringLiteral("Text11"), QStringLiteral("src=\""), QStringLiteral("\" alt")};

    m.tabPreview.browser = QStringLiteral("WebBrowser1");
    m.tabPreview.frame = QStringLiteral("Frame5");
    m.tabPreview.cover = QStringLiteral("预览");
    m.tabPreview.onGenerate = true;
    // What the tab shows is the code by itself, not the shop page around it.
    m.wholePage = true;
    return m;
}

PageHooks wangwangHooks() { return {.setup = showStyleSamples}; }

} // namespace

LANQI_REGISTER_MODULE("wangwang", makeWangwang);
LANQI_REGISTER_PAGE_HOOKS("wangwang", wangwangHooks);

} // namespace lanqi
