// 全屏轮播 样式一: four screen-wide pictures sliding in a band centred on the
// page column, with a thumbnail strip over its lower edge.
#include "core/substitution.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/pagehooks.h"
#include "modules/common/standard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lanqi {

namespace {

const QString Title = QStringLiteral("温馨提醒！");

// One step of the checked substitution: the box, what it replaces and what the
// user is told when the box is empty.
struct Check {
    QString box;
    QString search;
    QString message;
};

// The order matters beyond the checks: the numbers go in first and over the
// whole text, so a width that holds the band height ("1499" with "500") is
// itself changed by the height step.
const QList<Check> &checks()
{
    static const QList<Check> table = [] {
        QList<Check> t = {
            {QStringLiteral("全屏轮播宽"), QStringLiteral("1600"), QStringLiteral("图片的宽度最少1-9999")},
            {QStringLiteral("全屏轮播长"), QStringLiteral("499"), QStringLiteral("图片的长度最少1-999")},
            {QStringLiteral("全屏轮播高"), QStringLiteral("454"), QStringLiteral("预览图的高度最少1-999")},
        };
        for (int n = 1; n <= 4; ++n)
            t.append({QStringLiteral("图片%1").arg(n), QStringLiteral("图片%1").arg(n),
                      QStringLiteral("你还未输入图片%1/地址哦！").arg(n)});
        for (int n = 1; n <= 4; ++n)
            t.append({QStringLiteral("地址%1").arg(n), QStringLiteral("地址%1").arg(n),
                      QStringLiteral("图片%1/打开连接未输入，如不想输入可以填写淘宝站外地址或者文字哦！").arg(n)});
        return t;
    }();
    return table;
}

// Stops at the first empty box; the text so far is still handed back, since the
// work box keeps the last substitution whether it finished or not.
Outcome checkedSubstitution(const Module &, const Values &values, QString text)
{
    for (const Check &c : checks()) {
        const QString value = values.value(c.box);
        if (value.isEmpty())
            return Outcome{text, c.message, Title};
        if (!replaceAll(text, c.search, value))
            return codeTooLarge();
    }
    return Outcome{text, {}, {}};
}

// Four digits at most: the number boxes need not run across the page.
void narrowNumberBoxes(ModulePage &page)
{
    if (QGridLayout *numbers = page.groupGrid(0))
        numbers->setColumnStretch(3, 1);
}

Module makeCarousel()
{
    Module m = openModule({.id = QStringLiteral("carousel"),
                           .caption = QStringLiteral("全屏轮播"),
                           .templateFile = QStringLiteral("carousel.html"),
                           .templateBox = QStringLiteral("全屏轮播总代码"),
                           .workBox = QStringLiteral("全屏轮播复制框"),
                           .codeBox = QStringLiteral("全屏轮播代码显示"),
                           .codeBoxInitial = QStringLiteral("显示代码"),
                           .buttonArray = QStringLiteral("全屏轮播代码生成")},
                          {{QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("导入"), Action::Import},
                           {QStringLiteral("导出"), Action::Export}});
    m.placement = {1, QStringLiteral("SSTab2"), 1, 0, QStringLiteral("样式一")};
    Button copy;
    copy.index = 4; // not an element of the array: a button of its own
    copy.caption = QStringLiteral("复制代码");
    copy.action = Action::Copy;
    copy.enabledAtStart = false;
    copy.objectName = QStringLiteral("Command4");
    m.buttons.append(copy);

    m.groups.append(Group{QStringLiteral("1. 图片宽度设置"), QStringLiteral("Frame10"), {}, 1});
    m.groups.append(Group{QStringLiteral("2. 填写图片地址"), QStringLiteral("Frame11"), {}, 2});
    m.groups.append(Group{QStringLiteral("3. 点击生成您所需的代码"), QStringLiteral("Frame12"), {}, 1});

    auto number = [&](const QString &name, const QString &label, const QString &value, int longest) {
        Field f;
        f.name = name;
        f.label = label;
        f.defaultText = value;
        f.group = 0;
        f.maxLength = longest;
        f.digitsOnly = true;
        f.hint = QStringLiteral("px");
        m.fields.append(f);
    };
    number(QStringLiteral("全屏轮播宽"), QStringLiteral("图片宽度:"), QStringLiteral("1920"), 4);
    number(QStringLiteral("全屏轮播长"), QStringLiteral("图片长度:"), QStringLiteral("499"), 3);
    number(QStringLiteral("全屏轮播高"), QStringLiteral("预览图高度:"), QStringLiteral("454"), 3);

    for (int n = 1; n <= 4; ++n) {
        Field picture;
        picture.name = QStringLiteral("图片%1").arg(n);
        picture.label = QStringLiteral("图片%1/地址:").arg(n);
        picture.defaultText = samplePicture(20 + n, QSize(1920, 499));
        picture.group = 1;
        Field link;
        link.name = QStringLiteral("地址%1").arg(n);
        link.label = QStringLiteral("图片%1/打开连接:").arg(n);
        link.defaultText = sampleShop(n);
        link.group = 1;
        m.fields << picture << link;
    }

    for (const Check &c : checks())
        m.steps.append(Step{c.search, c.box, {}});
    m.substitute = checkedSubstitution;
    // The checks decide whether there is a preview at all, so they run over the
    // template alone before it goes into the page.
    m.substituteBeforeSkeleton = true;

    m.lines = {QStringLiteral("全屏轮播宽"), QStringLiteral("全屏轮播长"), QStringLiteral("全屏轮播高"),
               QStringLiteral("图片1"),      QStringLiteral("图片2"),      QStringLiteral("图片3"),
               QStringLiteral("图片4"),      QStringLiteral("地址1"),      QStringLiteral("地址2"),
               QStringLiteral("地址3"),      QStringLiteral("地址4")};
    m.refusal = refusalFor(QStringLiteral("全屏轮播"));
    m.actionsGroup = 2; // under the caption that says this is where the code comes from
    return m;
}

PageHooks carouselHooks() { return {.setup = narrowNumberBoxes}; }

} // namespace

LANQI_REGISTER_MODULE("carousel", makeCarousel);
LANQI_REGISTER_PAGE_HOOKS("carousel", carouselHooks);

} // namespace lanqi
