// 文字滚动: a scrolling notice. The number boxes clean themselves up as the
// user types; the preview shows the marquee alone, without a shop page.
#include "engine/registry.h"
#include "modules/common/standard.h"

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("Text18(%1)").arg(i); }

enum { FrameText, FrameSize, FrameSpeed, FrameDirection, FrameBehaviour };

// Whether a run of digits stands for at least n (leading zeros allowed, any length).
bool atLeast(const QString &digits, int n)
{
    qsizetype start = 0;
    while (start < digits.size() && digits.at(start) == u'0')
        ++start;
    const QString value = digits.mid(start);
    const QString bound = QString::number(n);
    if (value.size() != bound.size())
        return value.size() > bound.size();
    return value >= bound;
}

// Digits only; the empty text or "0" becomes "1"; above the bound, the bound
// (0: none).
std::function<QString(const QString &)> numberRule(int most)
{
    return [most](const QString &text) {
        QString digits;
        for (QChar c : text)
            if (c >= u'0' && c <= u'9')
                digits += c;
        if (digits.isEmpty() || digits == QLatin1String("0"))
            return QStringLiteral("1");
        if (most > 0 && atLeast(digits, most + 1))
            return QString::number(most);
        return digits;
    };
}

Field number(const QString &name, const QString &label, const QString &value, int most, int group)
{
    Field f = lineField(name, label, value, group);
    f.normalise = numberRule(most);
    f.size = {80, -1};
    return f;
}

Field options(const QString &name, const QStringList &captions, const QStringList &values, const QList<int> &indexes,
              int group)
{
    QStringList names;
    for (int i : indexes)
        names << QStringLiteral("Option6(%1)").arg(i);
    return optionsField(name, captions, names, values, group);
}

Module makeMarquee()
{
    Module m = openModule({.id = QStringLiteral("marquee"),
                           .caption = QStringLiteral("文字滚动"),
                           .templateFile = QStringLiteral("marquee.html"),
                           .templateBox = QStringLiteral("RichTextBox14(1)"),
                           .codeBox = QStringLiteral("RichTextBox14(0)"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Command2")},
                          {{QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("复制代码"), Action::Copy}});
    m.placement = {9, QStringLiteral("SSTab16"), 2};
    m.wholePage = true;
    // The small frames stand in one row under the buttons.
    auto beside = [](const QString &caption) {
        Group g{caption};
        g.withActions = true;
        return g;
    };
    m.groups = {Group{QStringLiteral("文字输入框")}, beside(QStringLiteral("大小")), beside(QStringLiteral("速度")),
                beside(QStringLiteral("方向")), beside(QStringLiteral("表现方式"))};

    Field text;
    text.name = box(77);
    text.defaultText = QStringLiteral("文本公告，岫云斋！");
    text.size = {600, -1};
    text.group = FrameText;
    m.fields << text;

    Field width = number(box(75), QStringLiteral("宽:"), QStringLiteral("200"), 950, FrameSize);
    width.hint = QStringLiteral("PX");
    Field height = number(box(76), QStringLiteral("高:"), QStringLiteral("10"), 0, FrameSize);
    height.hint = QStringLiteral("PX");
    Field speed = number(box(74), {}, QStringLiteral("1"), 100, FrameSpeed);
    speed.hint = QStringLiteral("速度只能输入:1-100");
    m.fields << width << height << speed;

    m.fields << options(
        box(82), {QStringLiteral("左(F)"), QStringLiteral("右(R)"), QStringLiteral("上(U)"), QStringLiteral("下(D)")},
        {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"), QStringLiteral("down")}, {0, 1, 2, 3},
        FrameDirection)
             << options(box(81), {QStringLiteral("滚动条(L)"), QStringLiteral("幻片灯(I)"), QStringLiteral("交替(A)")},
                        {QString(), QStringLiteral("slide"), QStringLiteral("alternate")}, {7, 6, 5}, FrameBehaviour);
    // "滚动条(L)" stands for the empty behaviour, which is also the start value;
    // yet the page starts with no behaviour chosen.
    m.fields.last().unchosenAtStart = true;

    m.fields << colourField(QStringLiteral("字体颜色:"), QStringLiteral("颜色值(101)"), box(78),
                            QStringLiteral("Label34(101)"), QStringLiteral("0"), -1, QStringLiteral("#000000"));
    // No background until one is picked; white picked means none again, and
    // the swatch shows white while there is none.
    Field background = colourField(QStringLiteral("背景颜色:"), QStringLiteral("颜色值(103)"), box(79),
                                   QStringLiteral("Label34(103)"), QString(), -1);
    background.hexDefault = QString();
    background.noneColour = QStringLiteral("#FFFFFF");
    m.fields << background;

    Field size;
    size.name = QStringLiteral("Combo7(3)");
    size.label = QStringLiteral("字体大小:");
    size.kind = FieldKind::Combo;
    size.items = {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                  QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20")};
    size.defaultText = QStringLiteral("16");
    m.fields << size;

    m.steps << Step{QStringLiteral("[方向]"), box(82), {}} << Step{QStringLiteral("[表现]"), box(81), {}}
            << Step{QStringLiteral("[宽度]"), box(75), {}} << Step{QStringLiteral("[高度]"), box(76), {}}
            << Step{QStringLiteral("[字体颜色]"), box(78), {}} << Step{QStringLiteral("[背景颜色]"), box(79), {}}
            << Step{QStringLiteral("[字体大小]"), size.name, {}} << Step{QStringLiteral("[公告文本]"), box(77), {}}
            << Step{QStringLiteral("[速度]"), box(74), {}};
    return m;
}

} // namespace

LANQI_REGISTER_MODULE("marquee", makeMarquee);

} // namespace lanqi
