#pragma once
// The parts most module descriptors share.
#include "framework/module.h"

namespace lanqi {

// The five scheme actions in the order a module's button table gives them.
struct ActionSlot {
    QString caption;
    Action action;
};
QList<Button> standardButtons(const QList<ActionSlot> &slots);

// A colour pair field.
Field colourField(const QString &label, const QString &decimal, const QString &hex,
                  const QString &swatch, const QString &decimalDefault, int group,
                  const QString &hexDefault = QString());

// The refusal every module shows, around its data name.
QString refusalFor(const QString &dataName);

// Sample addresses for default field values.
QString samplePicture(int n);
QString sampleShop(int n);

} // namespace lanqi
