#include "engine/recover.h"

#include "core/codematch.h"
#include "engine/engine.h"

#include <cctype>
#include <optional>

namespace lanqi {

namespace {

// "#RRGGBB" in either case as the colour number 0x00BBGGRR.
std::optional<qint32> colourFromHex(const QString &text)
{
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    for (qsizetype i = 1; i < 7; ++i)
        if (const char16_t u = text.at(i).unicode(); u > 0x7F || !std::isxdigit(int(u)))
            return std::nullopt;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return qint32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

QString failure(const Module &module, const CodeMatch &m)
{
    auto field = [&module](const QString &name) { return describeField(module, name); };
    // One arg() call per message: a template excerpt may hold "%1" itself.
    const QString line = QString::number(m.codeLine);
    switch (m.status) {
    case CodeMatch::Status::Matched:
        break;
    case CodeMatch::Status::NoMatch:
        if (m.piece == 0)
            return QStringLiteral("代码与“%1”的模板对不上：从代码第 %2 行起找不到模板开头的“%3”。")
                .arg(module.caption, line, m.excerpt);
        if (m.atEnd)
            return QStringLiteral("代码与“%1”的模板对不上：字段%2之后，代码没有以模板结尾的“%3”结束（代码第 %4 行起）。")
                .arg(module.caption, field(m.fieldBefore), m.excerpt, line);
        return QStringLiteral("代码与“%1”的模板对不上：字段%2之后，从代码第 %3 行起找不到模板的“%4”。")
            .arg(module.caption, field(m.fieldBefore), line, m.excerpt);
    case CodeMatch::Status::Ambiguous:
        if (m.excerpt.isEmpty())
            return QStringLiteral("无法确定字段%1和%2各自的内容：模板中它们紧挨在一起，中间没有别的文字。")
                .arg(field(m.fieldBefore), field(m.fieldAfter));
        return QStringLiteral("无法确定字段%1在哪里结束：它或字段%2的内容中含有模板里紧随其后的“%3”（代码第 %4 行）。")
            .arg(field(m.fieldBefore), field(m.fieldAfter), m.excerpt, line);
    case CodeMatch::Status::Inconsistent:
        return QStringLiteral("字段%1在代码中出现了多次，但各处的内容不一样（代码第 %2 行）。")
            .arg(field(m.fieldBefore), line);
    }
    return {};
}

} // namespace

QString bareLabel(QString label)
{
    label = label.trimmed();
    while (label.endsWith(u':') || label.endsWith(u'：'))
        label.chop(1);
    return label.trimmed();
}

QString describeField(const Module &module, const QString &name)
{
    const Field *f = module.field(name);
    const QString label = f ? bareLabel(f->label) : QString();
    if (label.isEmpty())
        return QStringLiteral("“%1”").arg(name);
    int sharing = 0;
    for (const auto &other : module.fields)
        sharing += bareLabel(other.label) == label;
    if (sharing == 1 && f->name == name)
        return QStringLiteral("“%1”").arg(label);
    return QStringLiteral("“%1”（%2）").arg(label, name);
}

Recovery recover(const Module &module, const QString &code)
{
    QList<PatternStep> steps;
    steps.reserve(module.steps.size());
    for (const auto &s : module.steps)
        steps.append({s.search, s.field, s.fixed});
    const CodeMatch m = matchCode(buildPattern(templateText(module), steps), code);

    Recovery r;
    r.values = defaultValues(module);
    if (!m.ok()) {
        r.error = failure(module, m);
        return r;
    }
    QStringList carried;
    for (const auto &s : module.steps)
        if (m.values.contains(s.field) && !carried.contains(s.field))
            carried.append(s.field);

    // Boxes first, then the colours: a colour is set through its decimal box,
    // which brings its #RRGGBB box along, and then the #RRGGBB box gets the
    // text the code holds, as it stands.
    QList<std::pair<const Field *, QString>> hexes;
    for (const QString &name : carried) {
        const QString text = m.values.value(name);
        const Field *f = module.field(name);
        if (f && f->kind == FieldKind::Colour && f->hexName == name && f->name != name) {
            hexes.append({f, text});
            continue;
        }
        setValue(module, r.values, name, text);
        r.recovered.append(name);
    }
    for (const auto &[f, text] : hexes) {
        if (const auto n = colourFromHex(text)) {
            setValue(module, r.values, f->name, QString::number(*n));
            r.recovered.append(f->name);
        }
        r.values.insert(f->hexName, text);
        r.recovered.append(f->hexName);
    }
    return r;
}

} // namespace lanqi
