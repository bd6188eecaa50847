/*
 * Builds the Field records that module descriptors share. Each builder sets only the members its
 * kind needs and leaves the rest at Field's defaults. The file also has small helpers for quoting
 * placeholders, wording the refusal message and making sample addresses.
 */
#include "modules/common/standard.h"

#include "render/sample_pictures.h"

namespace lanqi {

Field colourField(const QString &label, const QString &decimal, const QString &hex, const QString &swatch,
                  const QString &decimalDefault, int group, const QString &hexDefault)
{
    Field f;
    // The decimal box serves as the field's name; the hex box and the swatch are carried as extra
    // names.
    f.name = decimal;
    f.label = label;
    f.defaultText = decimalDefault;
    f.kind = FieldKind::Colour;
    f.group = group;
    f.hexName = hex;
    f.swatchName = swatch;
    // An empty hexDefault leaves the Field's own default unchanged.
    if (!hexDefault.isEmpty())
        f.hexDefault = hexDefault;
    return f;
}

Field lineField(const QString &name, const QString &label, const QString &value, int group)
{
    Field f;
    f.name = name;
    f.label = label;
    f.defaultText = value;
    f.group = group;
    // The kind is left at Field's default.
    return f;
}

Field hiddenField(const QString &name, const QString &value)
{
    Field f;
    f.name = name;
    f.defaultText = value;
    f.kind = FieldKind::Hidden;
    return f;
}

Field optionsField(const QString &name, const QStringList &captions, const QStringList &optionNames,
                   const QStringList &values, int group)
{
    Field f;
    f.name = name;
    f.kind = FieldKind::Choice;
    f.choiceStyle = ChoiceStyle::Options;
    f.items = captions;
    f.optionNames = optionNames;
    f.choiceValues = values;
    f.group = group;
    return f;
}

QString quoted(const QString &placeholder) { return u'"' + placeholder + u'"'; }

QString refusalFor(const QString &dataName)
{
    return QStringLiteral("你导入的数据非") + dataName + QStringLiteral("数据或数据已损坏！");
}

QString samplePicture(int n, QSize size) { return sampleAddress(n, size); }

// Avatars are sample pictures from 61 upward at 60 × 60, so n = 1 gives picture 61.
QString sampleAvatar(int n) { return samplePicture(60 + n, QSize(60, 60)); }

// Appends 31000 + n to a fixed id prefix, so n = 1 appends 31001.
QString sampleShop(int n) { return QStringLiteral("https://item.taobao.com/item.htm?id=5208%1").arg(31000 + n); }

} // namespace lanqi
