/*
 * Implements the widget-free generation pipeline. A template is read from the resource or from a
 * template box, checked against the module's requirements, then filled by substituting each step's
 * search text with a field's value or a fixed text. generateCode, previewPage and pageWithCode
 * combine that substitution with the preview skeleton in an order chosen per module. Data files
 * flow the other way through readImportLines, linesAccepted and importLines, which refuse a file
 * before touching the form and then set boxes one by one through FormModel. Smaller helpers look
 * up fields and buttons, format colours and name boxes for messages.
 */
#include "engine/engine.h"

#include "core/colour.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/substitution.h"
#include "core/textcodec.h"

#include <QFile>

#include <limits>

namespace lanqi {

const Field *Module::field(const QString &name) const
{
    // A field is found by its name or its hexName; the first match in declaration order wins.
    for (const auto &f : fields)
        if (f.name == name || f.hexName == name)
            return &f;
    return nullptr;
}

const Button *Module::button(int index) const
{
    for (const auto &b : buttons)
        if (b.index == index)
            return &b;
    return nullptr;
}

QString Module::buttonName(int index) const
{
    const Button *b = button(index);
    if (b && !b->objectName.isEmpty())
        return b->objectName;
    // A button with no objectName is named as an element of the button array, e.g. array "btn" and
    // index 2 give "btn(2)".
    return QStringLiteral("%1(%2)").arg(buttonArray).arg(index);
}

QList<Button> standardButtons(const QList<ActionSlot> &slots)
{
    QList<Button> buttons;
    for (int i = 0; i < slots.size(); ++i) {
        Button b;
        b.index = i;
        b.caption = slots.at(i).caption;
        b.action = slots.at(i).action;
        // Every button starts enabled except copy buttons, which start disabled.
        b.enabledAtStart = b.action != Action::Copy;
        buttons.append(b);
    }
    return buttons;
}

Module openModule(const ModuleHeader &h, const QList<ActionSlot> &actions)
{
    Module m;
    m.id = h.id;
    m.caption = h.caption;
    m.templateFile = h.templateFile;
    m.templateBox = h.templateBox;
    m.workBox = h.workBox;
    m.codeBox = h.codeBox;
    m.codeBoxInitial = h.codeBoxInitial;
    m.buttonArray = h.buttonArray;
    m.buttons = standardButtons(actions);
    return m;
}

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/templates/") + name);
    // A missing resource gives an empty text, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The file's own final newline is not part of the text; a template kept
    // with CR LF line ends (a style sheet whose every line ends so) is taken
    // whole.
    if (text.endsWith(u'\n') && !text.endsWith(QStringLiteral("\r\n")))
        text.chop(1);
    return text;
}

QString templateText(const Module &module, const Values &values)
{
    // With templateInBox set, the box's current text is used and the resource is not read.
    if (module.templateInBox)
        return values.value(module.templateBox);
    return resourceText(module.templateFile);
}

QString templateText(const Module &module) { return resourceText(module.templateFile); }

QString previewSkeleton()
{
    // The built-in default is computed once. The page is rewritten only when the configured host
    // differs, and then each occurrence of the default is replaced.
    static const QString builtIn = keys::AssetHost.builtInDefault();
    QString page = resourceText(QStringLiteral("skeleton.html"));
    const QString host = Settings::text(keys::AssetHost);
    if (host != builtIn)
        replaceAll(page, builtIn, host);
    return page;
}

QString colourBoxText(const Field &colour, qint32 number)
{
    const QString hex = colourToHex(number);
    // A colour equal to noneColour leaves the box empty. With a colourFormat, each "%1" in it is
    // replaced by the hex text; without one, the hex text stands alone.
    if (!colour.noneColour.isEmpty() && hex == colour.noneColour)
        return {};
    if (colour.colourFormat.isEmpty())
        return hex;
    QString text = colour.colourFormat;
    text.replace(QStringLiteral("%1"), hex);
    return text;
}

std::optional<Outcome> unmetRequirement(const Module &module, const Values &values)
{
    for (const auto &r : module.requirements) {
        const QString text = values.value(r.field);
        // Requirements are checked in order, and the first unmet one stops with its message and
        // title; any check other than NonEmpty tests the link format.
        const bool met = r.check == Check::NonEmpty ? !text.isEmpty() : passesLinkFormat(text);
        if (!met)
            return Outcome{{}, r.message, r.title};
    }
    return std::nullopt;
}

Outcome substituteText(const Module &module, const Values &values, const QString &text, Mode mode)
{
    // Requirements are checked before any template work, even when the module has its own
    // substitute function, which then replaces the step list entirely.
    if (auto unmet = unmetRequirement(module, values))
        return *unmet;
    if (module.substitute)
        return module.substitute(module, values, text);
    QList<Replacement> steps;
    steps.reserve(module.steps.size());
    for (const auto &s : module.steps) {
        // In preview mode a step with a previewField takes its value from that field; a step with
        // no field uses its fixed text. A searchBox appends that box's current text to the search
        // text.
        const QString &field = mode == Mode::Preview && !s.previewField.isEmpty() ? s.previewField : s.field;
        const QString search = s.searchBox.isEmpty() ? s.search : s.search + values.value(s.searchBox);
        steps.append({search, field.isEmpty() ? s.fixed : values.value(field)});
    }
    // substitute gives nothing when the result grows past its cap, and that becomes the too-large
    // outcome.
    std::optional<QString> code = substitute(text, steps);
    if (!code)
        return codeTooLarge();
    return Outcome{std::move(*code), {}, {}};
}

Outcome codeTooLarge()
{
    // No text: what was built so far is too large to be of use in any box.
    return Outcome{{},
                   QStringLiteral("生成的代码过大（超过16MB），请检查填写的内容是否重复包含了占位文字！"),
                   QStringLiteral("温馨提示！")};
}

// The too-large case is recognised by comparing messages, so codeTooLarge's message must stay
// distinct from every other error.
bool isCodeTooLarge(const Outcome &outcome) { return outcome.error == codeTooLarge().error; }

Outcome generateCode(const Module &module, const Values &values)
{
    Outcome code = substituteText(module, values, templateText(module, values));
    // finishCode runs only after a successful substitution.
    if (code.ok() && module.finishCode)
        code.text = module.finishCode(code.text);
    return code;
}

QString pageWithCode(const QString &code)
{
    QString page = previewSkeleton();
    // The code has passed the cap already; the page around it adds a few KB.
    replaceAll(page, QString::fromUtf16(SkeletonMarker), code, std::numeric_limits<qsizetype>::max());
    return page;
}

Outcome previewPage(const Module &module, const Values &values)
{
    // The order matters. A tab preview with its own template wins, then a whole-page template,
    // then modules whose finished code is placed into the skeleton. Last, the template is placed
    // into the skeleton before substitution, so the skeleton's own text also goes through the
    // steps.
    if (module.previewsOnTab() && !module.tabPreview.templateFile.isEmpty())
        return substituteText(module, values, resourceText(module.tabPreview.templateFile), Mode::Preview);
    if (module.wholePage)
        return substituteText(module, values, templateText(module, values), Mode::Preview);
    if (module.substituteBeforeSkeleton) {
        // Here the preview holds the generated code with finishCode applied, and a generation
        // error is returned unchanged.
        Outcome code = generateCode(module, values);
        if (!code.ok())
            return code;
        return Outcome{pageWithCode(code.text), {}, {}};
    }
    return substituteText(module, values, pageWithCode(templateText(module, values)), Mode::Preview);
}

Values extractedValues(const Module &module, const QString &code)
{
    Values values;
    for (const auto &e : module.extracts) {
        QString text = code;
        // Each extract cuts the code between its after and before markers. A marker not found
        // leaves that side uncut, so with neither found the whole code goes into the box.
        const qsizetype start = text.indexOf(e.after);
        if (start >= 0)
            text = text.mid(start + e.after.size());
        const qsizetype end = text.indexOf(e.before);
        if (end >= 0)
            text.truncate(end);
        values.insert(e.box, text);
    }
    return values;
}

QStringList exportLines(const Module &module, const Values &values)
{
    QStringList lines;
    for (const auto &name : module.lines)
        lines.append(values.value(name));
    return lines;
}

QStringList boxesWithLineBreaks(const Module &module, const Values &values)
{
    QStringList names;
    for (const auto &name : module.lines) {
        const QString &text = values.value(name);
        // Both CR and LF count, since either would split the box's text across lines of the data
        // file.
        if (text.contains(u'\r') || text.contains(u'\n'))
            names.append(name);
    }
    return names;
}

QString joinLineBreaks(QString text)
{
    // CRLF is replaced first, so it becomes one blank, not two: "a\r\nb" gives "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString bareLabel(QString label)
{
    label = label.trimmed();
    // ASCII and full-width colons are both stripped repeatedly, then blanks are trimmed again; "
    // 图片一：: " gives "图片一".
    while (label.endsWith(u':') || label.endsWith(u'：'))
        label.chop(1);
    return label.trimmed();
}

QString boxCaption(const Module &module, const QString &name)
{
    const Field *f = module.field(name);
    const QString caption = f ? bareLabel(f->label) : QString();
    // Falls back to the box name when there is no such field or its label is empty after
    // stripping.
    return caption.isEmpty() ? name : caption;
}

bool linesAccepted(const Module &module, const QStringList &lines)
{
    // Only as many lines as both lists hold are checked, and a field without accepts takes any
    // line; the line counts are compared by importLines and readImportLines.
    for (qsizetype k = 0; k < lines.size() && k < module.lines.size(); ++k)
        if (const Field *f = module.field(module.lines.at(k)); f && f->accepts && !f->accepts(lines.at(k)))
            return false;
    return true;
}

bool importLines(FormModel &form, const QStringList &lines)
{
    const Module &module = form.module();
    // Every check happens before the first setText, so a refused import leaves the form unchanged.
    if (lines.size() != module.lines.size() || !linesAccepted(module, lines))
        return false;
    // clearOnImport boxes are emptied before any line is set, so reactions to the lines see them
    // empty.
    for (const auto &name : module.clearOnImport)
        form.setText(name, QString());
    // Line by line, in file order, so each box's reactions run as typing would.
    for (qsizetype k = 0; k < lines.size(); ++k)
        form.setText(module.lines.at(k), lines.at(k));
    return true;
}

ImportStatus readImportLines(const Module &module, const QString &path, QStringList &lines,
                             const ReadAsUtf8 &readAsUtf8)
{
    // Read once, and not at all past the cap: no module's data file is that large.
    QByteArray bytes;
    // The size cap is enforced while reading; a file over it counts as refused rather than
    // unreadable.
    switch (readDataFileBytes(path, &bytes)) {
    case DataFileRead::Ok: break;
    case DataFileRead::Unreadable: return ImportStatus::Unreadable;
    case DataFileRead::TooLarge: return ImportStatus::Refused;
    }
    // The line count is checked on the raw bytes before decoding, so the encoding question is
    // never asked for a file of the wrong length.
    if (QString::number(CountLines(bytes)) != QString::number(module.lineCount()))
        return ImportStatus::Refused;
    // readAsUtf8 is called only when given and the bytes look like UTF-8; otherwise utf8 stays
    // false.
    const bool utf8 = readAsUtf8 && looksUtf8(bytes) && readAsUtf8();
    const QStringList read = dataFileLines(bytes, utf8);
    // The decoded lines are checked again, because the lines each box must accept exist only after
    // decoding.
    if (read.size() != module.lines.size() || !linesAccepted(module, read))
        return ImportStatus::Refused;
    // lines is assigned only on Ok, so the caller's list is untouched when a file is refused.
    lines = read;
    return ImportStatus::Ok;
}

ImportStatus importFile(FormModel &form, const QString &path, const ReadAsUtf8 &readAsUtf8)
{
    QStringList lines;
    const ImportStatus status = readImportLines(form.module(), path, lines, readAsUtf8);
    // importLines repeats the checks on lines already accepted here, so its result is not needed.
    if (status == ImportStatus::Ok)
        importLines(form, lines);
    return status;
}

void applyPackageTexts(FormModel &form, const QStringList &header, const QString &templateText)
{
    const Module &module = form.module();
    // Emptying runs every rule with the empty text; the first header line
    // (the package's line count) drives none and is only replaced.
    for (qsizetype line = 1; line < module.packageHeader.size(); ++line)
        form.setText(module.packageHeader.at(line), QString());
    form.setText(module.templateBox, QString());
    // A line no rule knows leaves its fields in the state the empty text gave.
    for (qsizetype line = 0; line < module.packageHeader.size(); ++line)
        form.setText(module.packageHeader.at(line), header.value(line));
    // The template box is emptied along with the header boxes and set only after every header
    // line.
    form.setText(module.templateBox, templateText);
}

} // namespace lanqi
