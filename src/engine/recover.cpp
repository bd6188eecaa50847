#include "engine/recover.h"

#include "core/codematch.h"
#include "engine/engine.h"

#include <algorithm>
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

// The #RRGGBB inside what a colour's second box holds (a declaration around
// it, where the module writes one).
QString hexInside(const Field &colour, const QString &text)
{
    const qsizetype at = colour.colourFormat.indexOf(QStringLiteral("%1"));
    if (at < 0)
        return text;
    const QString before = colour.colourFormat.left(at), after = colour.colourFormat.mid(at + 2);
    if (!text.startsWith(before) || !text.endsWith(after) || text.size() < before.size() + after.size())
        return {};
    return text.mid(before.size(), text.size() - before.size() - after.size());
}

QString failure(const Module &module, const CodeMatch &m)
{
    auto field = [&module](const QString &name) { return describeField(module, name); };
    // One arg() call per message: a template excerpt may hold "%1" itself.
    const QString line = QString::number(m.codeLine);
    switch (m.status) {
    case CodeMatch::Status::Matched: break;
    case CodeMatch::Status::NoMatch:
        // A piece of the template that is empty gives no text to quote.
        if (m.excerpt.isEmpty())
            return QStringLiteral("代码与“%1”的模板对不上：字段%2之后的内容与模板不一样（代码第 %3 行起）。")
                .arg(module.caption, field(m.fieldBefore), line);
        if (m.piece == 0 && m.atEnd)
            return QStringLiteral("代码与“%1”的模板对不上：代码没有以模板结尾的“%2”结束（代码第 %3 行起）。")
                .arg(module.caption, m.excerpt, line);
        if (m.piece == 0)
            return QStringLiteral("代码与“%1”的模板对不上：从代码第 %2 行起找不到模板开头的“%3”。")
                .arg(module.caption, line, m.excerpt);
        if (m.atEnd)
            return QStringLiteral(
                       "代码与“%1”的模板对不上：字段%2之后，代码没有以模板结尾的“%3”结束（代码第 %4 行起）。")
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

QString codeFileTooLarge()
{
    return QStringLiteral("文件过大（超过%1MB），不是模块生成的代码，无法载入！").arg(MaxCodeSize / (1024 * 1024));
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

namespace {

// The boxes whose texts shape the pattern rather than fill it: a box that
// ends a step's search text, and a template box that a choice sets. Each
// comes with the texts it can hold.
QList<std::pair<QString, QStringList>> shapingBoxes(const Module &module)
{
    QList<std::pair<QString, QStringList>> boxes;
    auto add = [&](const QString &name) {
        const Field *f = module.field(name);
        if (!f)
            return;
        QStringList texts = f->kind == FieldKind::Choice && !f->choiceValues.isEmpty() ? f->choiceValues : f->items;
        if (texts.isEmpty())
            return;
        for (const auto &b : boxes)
            if (b.first == name)
                return;
        boxes.append({name, texts});
    };
    for (const auto &s : module.steps)
        if (!s.searchBox.isEmpty())
            add(s.searchBox);
    if (module.templateInBox)
        add(module.templateBox);
    return boxes;
}

// What the patterns of one module share, worked out once for all the
// settings of its shaping boxes.
class PatternMaker {
public:
    explicit PatternMaker(const Module &module)
        : m_module(module)
    {
        if (!module.templateInBox)
            m_template = templateText(module);
        // A hidden box outside the data file that follows no other box is
        // part of the template (a strip of markup a step puts in): its text
        // is matched as it stands, and the steps after it fill it like the rest.
        auto partOfTemplate = [&module](const QString &name) {
            const Field *f = module.field(name);
            if (!f || f->kind != FieldKind::Hidden || module.lines.contains(name))
                return false;
            for (const auto &d : module.derived)
                if (d.target == name)
                    return false;
            return true;
        };
        for (const auto &s : module.steps)
            m_inTemplate.append(partOfTemplate(s.field));
        // A colour's #RRGGBB box always holds seven characters.
        for (const auto &f : module.fields)
            if (f.kind == FieldKind::Colour && f.colourFormat.isEmpty())
                m_lengths.insert(f.hexName, 7);
    }

    CodePattern make(const Values &values) const
    {
        QList<PatternStep> steps;
        steps.reserve(m_module.steps.size());
        for (qsizetype i = 0; i < m_module.steps.size(); ++i) {
            const Step &s = m_module.steps.at(i);
            const QString search = s.searchBox.isEmpty() ? s.search : s.search + values.value(s.searchBox);
            if (m_inTemplate.at(i))
                steps.append({search, {}, values.value(s.field)});
            else
                steps.append({search, s.field, s.fixed});
        }
        CodePattern pattern = buildPattern(m_module.templateInBox ? templateText(m_module, values) : m_template, steps);
        pattern.lengths = m_lengths;
        return pattern;
    }

private:
    const Module &m_module;
    QString m_template;       // the built-in template; empty when a box holds it
    QList<bool> m_inTemplate; // by step: its field's text is part of the template
    QHash<QString, qsizetype> m_lengths;
};

CodeMatch matchWith(const PatternMaker &patterns, const Values &values, CodeReader &code)
{
    return code.match(patterns.make(values));
}

// Settings of the shaping boxes beyond which recovering stops trying. The
// code is read once for all of them; each costs the building of its pattern
// and look-ups of where its pieces stand.
constexpr int MostShapes = 1000;

} // namespace

CodePattern recoveryPattern(const Module &module, const Values &values) { return PatternMaker(module).make(values); }

Recovery recover(const Module &module, const QString &code) { return recover(FormModel(module), code); }

Recovery recover(const FormModel &start, const QString &text)
{
    const Module &module = start.module();
    Recovery r;
    r.values = start.values();
    // The boxes are set on a copy of the form, each as typing would set it.
    FormModel form(module);
    form.setState(start.state());
    auto set = [&](const QString &name, const QString &text) {
        form.setText(name, text);
        r.recovered.append(name);
    };
    if (text.size() > MaxCodeSize) {
        r.error
            = QStringLiteral("代码超过 %1M 个字符，不是模块生成的代码，无法恢复。").arg(MaxCodeSize / (1024 * 1024));
        return r;
    }
    if (templateText(module, r.values).isEmpty()) {
        // The DIY page before a package is loaded: nothing to read code by.
        r.error = QStringLiteral("“%1”还没有模板，请先载入模块包，再从代码恢复。").arg(module.caption);
        return r;
    }
    CodeReader code(text);
    const PatternMaker patterns(module);

    // The form as it stands first; if that does not read the code, every
    // setting of the boxes that shape the template, which must give exactly
    // one reading.
    const auto shaping = shapingBoxes(module);
    qsizetype shapes = 1;
    for (const auto &b : shaping)
        shapes = std::min<qsizetype>(shapes * b.second.size(), MostShapes + 1);
    CodeMatch m = matchWith(patterns, r.values, code);
    Values shaped = r.values;
    if (!m.ok() && m.status != CodeMatch::Status::Ambiguous && shapes <= MostShapes) {
        // Several settings may read the code (strips alike in all but the
        // texts they hold, at swapped places). The reading that leaves most
        // boxes as the form holds them wins (a strip keeps its own heading);
        // where two readings tie, say so rather than guess.
        int best = -1;
        bool tie = false;
        for (qsizetype n = 0; n < shapes; ++n) {
            Values tried = r.values;
            qsizetype rest = n;
            for (const auto &[name, texts] : shaping) {
                tried.insert(name, texts.at(rest % texts.size()));
                rest /= texts.size();
            }
            const CodeMatch attempt = matchWith(patterns, tried, code);
            if (!attempt.ok())
                continue;
            int same = 0;
            for (auto it = attempt.values.cbegin(); it != attempt.values.cend(); ++it)
                same += r.values.value(it.key()) == it.value();
            if (same > best) {
                best = same;
                tie = false;
                m = attempt;
                shaped = tried;
            } else if (same == best) {
                tie = true;
            }
        }
        if (tie) {
            QStringList names;
            for (const auto &b : shaping)
                names << describeField(module, b.first);
            r.error = QStringLiteral("无法确定%1：代码可以按几种设置读出。请先在表单中选好这些设置，再从代码恢复。")
                          .arg(names.join(u'、'));
            return r;
        }
    }
    if (!m.ok()) {
        r.error = failure(module, matchWith(patterns, r.values, code));
        return r;
    }
    for (const auto &[name, texts] : shaping)
        if (shaped.value(name) != r.values.value(name))
            set(name, shaped.value(name));

    QStringList carried;
    for (const auto &s : module.steps)
        if (m.values.contains(s.field) && !carried.contains(s.field))
            carried.append(s.field);

    // Boxes first, then the colours: a colour is set through its decimal box,
    // which brings its #RRGGBB box along, and then the #RRGGBB box gets the
    // text the code holds, as it stands. A box that follows another which the
    // code does not carry gives that other box back where it can.
    QList<std::pair<const Field *, QString>> hexes;
    for (const QString &name : carried) {
        const QString text = m.values.value(name);
        const Field *f = module.field(name);
        if (f && f->kind == FieldKind::Colour && f->hexName == name && f->name != name) {
            hexes.append({f, text});
            continue;
        }
        for (const auto &d : module.derived)
            if (d.target == name && d.inverse && !carried.contains(d.source))
                set(d.source, d.inverse(text));
        set(name, text);
    }
    for (const auto &[f, text] : hexes) {
        if (const auto n = colourFromHex(hexInside(*f, text)))
            set(f->name, QString::number(*n));
        set(f->hexName, text);
    }
    r.values = form.values();
    r.state = form.state();
    r.notices = form.takeNotices();
    return r;
}

} // namespace lanqi
