/*
 * Keeps a module's form without widgets: the text of every box plus the visibility, enabled state,
 * typing limits, chosen options and swatches of the controls the module names. The constructor
 * seeds this state from the fields, groups and buttons, then runs the derived boxes and rules once
 * from the start texts. setText enters change, which cleans the text, stores it, brings a colour's
 * #RRGGBB box and a choice's option along, and then calls react; react runs derived boxes, rules
 * and the module's follow arithmetic, which may call change again. The private setters emit a
 * signal only when a value actually differs. setState swaps the whole state in and runs no
 * reaction.
 */
#include "engine/formmodel.h"

#include "core/colour.h"
#include "engine/engine.h"

namespace lanqi {

namespace {

// A #RRGGBB (or RRGGBB) text as the colour number 0x00BBGGRR, as the swatch
// reads the box a template receives.
std::optional<qint32> hexColour(QString digits)
{
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return std::nullopt;
    // Each pair of digits goes through CHex separately; a pair it does not read gives no colour at
    // all.
    const auto r = CHex(digits.left(2)), g = CHex(digits.mid(2, 2)), b = CHex(digits.mid(4, 2));
    if (!r || !g || !b)
        return std::nullopt;
    // Red lands in the low byte and blue in bits 16–23: r=0xFF, g=0x80, b=0x00 gives 0x80FF.
    return qint32(*r) | (qint32(*g) << 8) | (qint32(*b) << 16);
}

// The colour a #RRGGBB box shows, where the module writes a declaration
// around it too.
std::optional<qint32> shownColour(const Field &colour, const QString &text)
{
    // "%1" in colourFormat marks where the hex sits; with no marker, the box holds the bare hex.
    const qsizetype at = colour.colourFormat.indexOf(QStringLiteral("%1"));
    if (at < 0)
        return hexColour(text);
    const QString before = colour.colourFormat.left(at), after = colour.colourFormat.mid(at + 2);
    // With format "color:%1;" and text "color:#112233;", before is "color:" and after is ";", so
    // "#112233" is read. The size test keeps before and after from overlapping in a short text.
    if (text.size() < before.size() + after.size() || !text.startsWith(before) || !text.endsWith(after))
        return std::nullopt;
    return hexColour(text.mid(before.size(), text.size() - before.size() - after.size()));
}

const QString &linkMessage()
{
    static const QString text = QStringLiteral("请检查你输入的链接格式是否正确！");
    return text;
}
const QString &linkHint()
{
    static const QString text = QStringLiteral("正确的链接格式是http://开头的哦！");
    return text;
}
// What a box holding the hint takes by typing until its next change: enough
// to delete or replace the hint, not to type on after it.
constexpr int LimitAfterHint = 7;
// Texts shorter than this are never checked, so a link being typed is not refused halfway through.
constexpr int LinkCheckLength = 8;

int choiceIndex(const Field &f, const QString &value)
{
    // Captions serve as values when the field gives no separate values; a value not in the list
    // gives -1.
    const QStringList &values = f.choiceValues.isEmpty() ? f.items : f.choiceValues;
    return int(values.indexOf(value));
}

} // namespace

FormModel::FormModel(const Module &module, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    Values &texts = m_state.texts;
    for (const auto &f : module.fields) {
        texts.insert(f.name, f.defaultText);
        m_state.visible.insert(f.name, f.visibleAtStart);
        m_state.enabled.insert(f.name, f.enabledAtStart);
        if (f.kind == FieldKind::Colour) {
            // An explicit hexDefault wins; otherwise the #RRGGBB text is built from the decimal
            // default, or left empty when that is no colour number.
            QString hex = f.hexDefault.value_or(QString());
            const auto n = colourNumberFromText(f.defaultText);
            if (!f.hexDefault && n)
                hex = colourBoxText(f, *n);
            texts.insert(f.hexName, hex);
            // The swatch shows what the template receives, which is the
            // #RRGGBB box, and the decimal box holds its number, so that a
            // form saved untouched comes back as it was shown; a colour that
            // may be left out shows its none colour.
            const auto shown = shownColour(f, hex);
            if (shown)
                texts.insert(f.name, QString::number(*shown));
            else if (hex.isEmpty())
                texts.insert(f.name, QString()); // no colour shown, and none saved
            // The swatch falls back to the decimal default's number, then to the none colour; with
            // none of them, no swatch entry exists and swatch() returns nothing.
            if (const auto swatch = shown ? shown : n ? n : hexColour(f.noneColour))
                m_state.swatches.insert(f.name, *swatch);
        }
        if (f.kind == FieldKind::Choice)
            m_state.chosen.insert(f.name, f.unchosenAtStart ? -1 : choiceIndex(f, f.defaultText));
    }
    for (const auto &g : module.groups)
        if (!g.objectName.isEmpty())
            m_state.visible.insert(g.objectName, g.visibleAtStart);
    for (const auto &b : module.buttons)
        m_state.enabled.insert(module.buttonName(b.index), b.enabledAtStart);
    // The template box gets the module's template only when no field already claimed that name.
    if (!module.templateBox.isEmpty() && !texts.contains(module.templateBox))
        texts.insert(module.templateBox, templateText(module, texts));
    for (const auto &e : module.extracts)
        if (!texts.contains(e.box))
            texts.insert(e.box, QString());

    // Derived boxes and rules start from the start texts, as a change would.
    for (const auto &d : module.derived)
        change(d.target, d.rule(texts.value(d.source)));
    // A rule whose source starts empty is not run, so neither its first effect nor its cases apply
    // at start.
    for (const auto &r : module.rules)
        if (!texts.value(r.source).isEmpty())
            react(r.source);
    // The arithmetic treats the start texts as already seen, so only a later real change sets it
    // off.
    m_state.seen = texts;
    // Notices raised by start link checks are dropped, so a new form reports nothing.
    m_notices.clear();
    m_untold.clear();
}

QStringList FormModel::controls() const
{
    // A control may be in both hashes; it is listed once. The order follows the hashes.
    QStringList names = m_state.visible.keys();
    for (auto it = m_state.enabled.cbegin(); it != m_state.enabled.cend(); ++it)
        if (!m_state.visible.contains(it.key()))
            names << it.key();
    return names;
}

std::optional<qint32> FormModel::swatch(const QString &field) const
{
    const auto it = m_state.swatches.constFind(field);
    if (it == m_state.swatches.cend())
        return std::nullopt;
    return *it;
}

QList<Notice> FormModel::takeNotices() { return std::exchange(m_notices, {}); }

void FormModel::setText(const QString &name, const QString &text)
{
    // A signal handler calling setText again nests inside this call; told is sent only when the
    // outermost call returns, after every box has settled.
    ++m_depth;
    change(name, text);
    --m_depth;
    if (m_depth == 0)
        for (const Notice &n : std::exchange(m_untold, {}))
            Q_EMIT told(n);
}

void FormModel::store(const QString &name, const QString &text)
{
    auto it = m_state.texts.find(name);
    // An equal text sends no signal, but change still goes on to react, so reactions rerun.
    if (it != m_state.texts.end() && *it == text)
        return;
    m_state.texts.insert(name, text);
    Q_EMIT textChanged(name, text);
}

void FormModel::change(const QString &name, const QString &text)
{
    if (!m_state.texts.contains(name))
        return; // no box of this form
    const Field *f = m_module.field(name);
    // field() may return the colour whose #RRGGBB box is named; own is then false, so length,
    // normalising and the link check skip that box.
    const bool own = f && f->name == name; // the field's own box, not its #RRGGBB box
    QString value = text;
    if (own) {
        if (f->maxLength > 0 && value.size() > f->maxLength)
            value.truncate(f->maxLength);
        if (f->normalise)
            value = f->normalise(value);
        if (f->linkCheck) {
            // Any change lifts a limit left by an earlier refusal; it is set again only if this
            // text is refused too.
            setLimit(name, 0);
            // "abc" is never checked; a 9-character text that fails passesLinkFormat is replaced
            // by the hint.
            if (value.size() >= LinkCheckLength && !passesLinkFormat(value)) {
                const Notice n{linkMessage(), QStringLiteral("温馨提示！"), name, true};
                // m_notices waits for takeNotices, and m_untold waits for the told signal at the
                // end of the outermost setText.
                m_notices.append(n);
                m_untold.append(n);
                store(name, linkHint());
                // Derived boxes and rules see the hint, not the refused text. The return then
                // skips the colour and choice steps.
                react(name);
                setLimit(name, LimitAfterHint);
                return;
            }
        }
    } else if (f && f->kind == FieldKind::Colour && !f->noneColour.isEmpty()
               && value.compare(f->noneColour, Qt::CaseInsensitive) == 0) {
        // The none colour written straight into the #RRGGBB box means no
        // colour, as picking it does.
        value.clear();
    }
    store(name, value);
    if (own && f->kind == FieldKind::Colour) {
        // A text that is no colour number leaves the swatch and the #RRGGBB box as they were.
        if (auto n = colourNumberFromText(value)) {
            setSwatch(name, *n);
            // A #RRGGBB box that already shows this colour keeps its text (a
            // template's own "#ffffff" stays as written when white comes back
            // from a data file); it is set all the same, so its reactions run.
            const QString hex = colourBoxText(*f, *n);
            const QString &held = m_state.texts.value(f->hexName);
            // The #RRGGBB box is not own in this nested change, so it cannot loop back into this
            // branch.
            change(f->hexName, held.compare(hex, Qt::CaseInsensitive) == 0 ? held : hex);
        }
    }
    if (own && f->kind == FieldKind::Choice)
        setChosen(name, choiceIndex(*f, value));
    react(name);
}

void FormModel::react(const QString &name)
{
    // This is a copy, since the changes below may rewrite the texts while the loops run.
    const QString value = m_state.texts.value(name);
    for (const auto &d : m_module.derived)
        if (d.source == name)
            change(d.target, d.rule(value));
    for (const auto &r : m_module.rules) {
        if (r.source != name)
            continue;
        // Every matching rule applies its first effect; the cases then apply in order, so a later
        // case can undo an earlier one.
        applyEffect(r.first);
        for (const auto &c : r.cases)
            if (c.contains ? value.contains(c.text) : value == c.text)
                applyEffect(c.effect);
    }
    if (m_module.follow)
        follow(name);
}

void FormModel::follow(const QString &name)
{
    const QString now = m_state.texts.value(name);
    // Seen texts are updated even when the arithmetic is skipped below.
    if (m_state.seen.value(name) == now)
        return; // set to the text it held: no change
    m_state.seen.insert(name, now);
    // Writes made by the arithmetic itself land here and call for nothing more.
    if (m_following)
        return; // a write of the module's own arithmetic
    // The arithmetic works on a copy. Only the boxes it altered are then set through change, so
    // their own reactions run.
    Values v = m_state.texts;
    m_module.follow(v, name);
    m_following = true;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (m_state.texts.value(it.key()) != it.value())
            change(it.key(), it.value());
    m_following = false;
}

void FormModel::applyEffect(const Effect &effect)
{
    for (const auto &n : effect.hide)
        setVisible(n, false);
    for (const auto &n : effect.show)
        setVisible(n, true);
    for (const auto &n : effect.disable)
        setEnabled(n, false);
    for (const auto &n : effect.enable)
        setEnabled(n, true);
}

void FormModel::setVisible(const QString &control, bool visible)
{
    auto it = m_state.visible.find(control);
    if (it != m_state.visible.end() && *it == visible)
        return;
    m_state.visible.insert(control, visible);
    Q_EMIT visibleChanged(control, visible);
}

void FormModel::setEnabled(const QString &control, bool enabled)
{
    auto it = m_state.enabled.find(control);
    if (it != m_state.enabled.end() && *it == enabled)
        return;
    m_state.enabled.insert(control, enabled);
    Q_EMIT enabledChanged(control, enabled);
}

void FormModel::setLimit(const QString &box, int limit)
{
    // A missing entry counts as 0. A limit of zero or less removes the entry.
    if (m_state.limits.value(box, 0) == limit)
        return;
    if (limit > 0)
        m_state.limits.insert(box, limit);
    else
        m_state.limits.remove(box);
    Q_EMIT limitChanged(box, limit);
}

void FormModel::setChosen(const QString &field, int index)
{
    // The contains test lets a first -1 still be announced.
    if (m_state.chosen.value(field, -1) == index && m_state.chosen.contains(field))
        return;
    m_state.chosen.insert(field, index);
    Q_EMIT chosenChanged(field, index);
}

void FormModel::setSwatch(const QString &field, qint32 colour)
{
    auto it = m_state.swatches.find(field);
    if (it != m_state.swatches.end() && *it == colour)
        return;
    m_state.swatches.insert(field, colour);
    Q_EMIT swatchChanged(field, colour);
}

void FormModel::setState(const FormState &state)
{
    // The old state is kept only to compare against.
    const FormState old = std::exchange(m_state, state);
    for (auto it = state.texts.cbegin(); it != state.texts.cend(); ++it)
        if (old.texts.value(it.key()) != it.value() || !old.texts.contains(it.key()))
            Q_EMIT textChanged(it.key(), it.value());
    for (auto it = state.visible.cbegin(); it != state.visible.cend(); ++it)
        if (old.visible.value(it.key(), true) != it.value())
            Q_EMIT visibleChanged(it.key(), it.value());
    for (auto it = old.visible.cbegin(); it != old.visible.cend(); ++it)
        if (!state.visible.contains(it.key()) && !it.value())
            Q_EMIT visibleChanged(it.key(), true);
    for (auto it = state.enabled.cbegin(); it != state.enabled.cend(); ++it)
        if (old.enabled.value(it.key(), true) != it.value())
            Q_EMIT enabledChanged(it.key(), it.value());
    for (auto it = old.enabled.cbegin(); it != old.enabled.cend(); ++it)
        if (!state.enabled.contains(it.key()) && !it.value())
            Q_EMIT enabledChanged(it.key(), true);
    // A missing choice counts as -1.
    for (auto it = state.chosen.cbegin(); it != state.chosen.cend(); ++it)
        if (old.chosen.value(it.key(), -1) != it.value())
            Q_EMIT chosenChanged(it.key(), it.value());
    for (auto it = state.swatches.cbegin(); it != state.swatches.cend(); ++it)
        if (!old.swatches.contains(it.key()) || old.swatches.value(it.key()) != it.value())
            Q_EMIT swatchChanged(it.key(), it.value());
    // The keys of both states are joined, and a missing limit counts as 0, so both a lifted and a
    // new limit are announced.
    QStringList limited = old.limits.keys() + state.limits.keys();
    limited.removeDuplicates();
    for (const auto &box : limited)
        if (old.limits.value(box, 0) != state.limits.value(box, 0))
            Q_EMIT limitChanged(box, state.limits.value(box, 0));
}

// A throwaway model's start run yields the defaults; its texts are copied out before the model
// goes away.
Values defaultValues(const Module &module) { return FormModel(module).values(); }

} // namespace lanqi
