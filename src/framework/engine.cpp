#include "framework/engine.h"

#include "core/colour.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/substitution.h"

#include <QFile>

namespace lanqi {

const Field *Module::field(const QString &name) const
{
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
    return QStringLiteral("%1(%2)").arg(buttonArray).arg(index);
}

QString resourceText(const QString &name)
{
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
    for (const auto &s : module.steps)
        steps.append({s.search, s.field.isEmpty() ? s.fixed : values.value(s.field)});
    return Outcome{substitute(text, steps), {}, {}};
}

Outcome generateCode(const Module &module, const Values &values)
{
    return substituteText(module, values, templateText(module));
}

QString pageWithCode(const QString &code)
{
    QString page = previewSkeleton();
    replaceAll(page, QString::fromUtf16(SkeletonMarker), code);
    return page;
}

Outcome previewPage(const Module &module, const Values &values)
{
    if (module.wholePage)
        return generateCode(module, values);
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
    if (lines.size() != module.lines.size())
        return false;
    for (qsizetype k = 0; k < lines.size(); ++k)
        setValue(module, values, module.lines.at(k), lines.at(k));
    return true;
}

ImportStatus importFile(const Module &module, Values &values, const QString &path)
{
    const int count = CountLines(path);
    if (count < 0)
        return ImportStatus::Unreadable;
    if (QString::number(count) != QString::number(module.lineCount()))
        return ImportStatus::Refused;
    const auto lines = readDataFile(path);
    if (!lines)
        return ImportStatus::Unreadable;
    return importLines(module, values, *lines) ? ImportStatus::Ok : ImportStatus::Refused;
}

} // namespace lanqi
