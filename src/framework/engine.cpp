/*
 * Turns a module's fields and template into code and preview pages, and moves values to and from
 * data files. Values map field names to text. Each colour field keeps a second #RRGGBB entry under
 * hexName, which defaultValues and setValue fill. substituteText either hands the text to the
 * module's own substitute function or runs its search-and-replace steps. When substitute gives no
 * text, it returns the too-large outcome. previewPage chooses among a whole-page template, code
 * placed into the skeleton, or the skeleton wrapped around the raw template before substitution.
 * Data files hold values in module.lines order.
 */
#include "framework/engine.h"

#include "core/colour.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/substitution.h"

#include <QFile>

#include <limits>

namespace lanqi {

const Field *Module::field(const QString &name) const
{
    // A name matches either the decimal box or its #RRGGBB box, so both names find the same Field.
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
    // Without a named button, the name is built from buttonArray and the index; an array "btn" and
    // index 3 give "btn(3)".
    return QStringLiteral("%1(%2)").arg(buttonArray).arg(index);
}

QString resourceText(const QString &name)
{
    // Templates live in the Qt resource under :/templates/; a missing one gives the empty text.
    QFile file(QStringLiteral(":/templates/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1); // the file's own final newline is not part of the text
    return text;
}

QString templateText(const Module &module)
{
    return resourceText(module.templateFile);
}

QString previewSkeleton()
{
    // The built-in host is computed once. The skeleton is rewritten only when the settings name
    // another host, and then each occurrence of the built-in host is replaced.
    static const QString builtIn = keys::AssetHost.builtInDefault();
    QString page = resourceText(QStringLiteral("skeleton.html"));
    const QString host = Settings::text(keys::AssetHost);
    if (host != builtIn)
        replaceAll(page, builtIn, host);
    return page;
}

Values defaultValues(const Module &module)
{
    Values values;
    for (const auto &f : module.fields) {
        values.insert(f.name, f.defaultText);
        if (f.kind == FieldKind::Colour) {
            // A colour field without its own hex default derives one from the decimal default; if
            // that text is not a usable colour number, the hex box starts empty.
            QString hex = f.hexDefault;
            if (hex.isEmpty())
                if (auto n = colourNumberFromText(f.defaultText))
                    hex = colourToHex(*n);
            values.insert(f.hexName, hex);
        }
    }
    return values;
}

void setValue(const Module &module, Values &values, const QString &name, const QString &text)
{
    values.insert(name, text);
    const Field *f = module.field(name);
    // Only a write under the decimal name updates the hex box. Text written under hexName, or text
    // that is not a usable colour number, leaves the other box as it was.
    if (f && f->kind == FieldKind::Colour && f->name == name)
        if (auto n = colourNumberFromText(text))
            values.insert(f->hexName, colourToHex(*n));
}

Outcome substituteText(const Module &module, const Values &values, const QString &text)
{
    if (module.substitute)
        return module.substitute(module, values, text);
    QList<Replacement> steps;
    steps.reserve(module.steps.size());
    // A step with no field name inserts its fixed text; otherwise it inserts the field's current
    // value.
    for (const auto &s : module.steps)
        steps.append({s.search, s.field.isEmpty() ? s.fixed : values.value(s.field)});
    std::optional<QString> code = substitute(text, steps);
    if (!code)
        return codeTooLarge();
    return Outcome{std::move(*code), {}, {}};
}

Outcome codeTooLarge()
{
    // No text: what was built so far is too large to be of use in any box.
    return Outcome{{}, QStringLiteral("生成的代码过大（超过16MB），请检查填写的内容是否重复包含了占位文字！"),
                   QStringLiteral("温馨提示！")};
}

bool isCodeTooLarge(const Outcome &outcome)
{
    // An outcome is recognised by its error message alone, so any outcome carrying the same text
    // counts as too large.
    return outcome.error == codeTooLarge().error;
}

Outcome generateCode(const Module &module, const Values &values)
{
    return substituteText(module, values, templateText(module));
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
    if (module.wholePage)
        return generateCode(module, values);
    // Here the code is built first and then placed into the skeleton, so the steps never see the
    // skeleton. In the last case the template sits in the skeleton first, and the steps run over
    // the whole page, skeleton included.
    if (module.substituteBeforeSkeleton) {
        Outcome code = generateCode(module, values);
        if (!code.ok())
            return code;
        return Outcome{pageWithCode(code.text), {}, {}};
    }
    return substituteText(module, values, pageWithCode(templateText(module)));
}

QStringList exportLines(const Module &module, const Values &values)
{
    QStringList lines;
    for (const auto &name : module.lines)
        lines.append(values.value(name));
    return lines;
}

bool importLines(const Module &module, Values &values, const QStringList &lines)
{
    // The count is checked before anything is set, so a list of the wrong size leaves the values
    // untouched.
    if (lines.size() != module.lines.size())
        return false;
    for (qsizetype k = 0; k < lines.size(); ++k)
        setValue(module, values, module.lines.at(k), lines.at(k));
    return true;
}

ImportStatus importFile(const Module &module, Values &values, const QString &path)
{
    QByteArray bytes;
    switch (readDataFileBytes(path, &bytes)) {
    case DataFileRead::Ok:
        break;
    case DataFileRead::Unreadable:
        return ImportStatus::Unreadable;
    case DataFileRead::TooLarge:
        return ImportStatus::Refused; // no module's data file is this large
    }
    // A file whose line count differs from the module's is refused before its lines are split;
    // importLines checks the split list once more.
    if (QString::number(CountLines(bytes)) != QString::number(module.lineCount()))
        return ImportStatus::Refused;
    return importLines(module, values, dataFileLines(bytes)) ? ImportStatus::Ok : ImportStatus::Refused;
}

} // namespace lanqi
