#pragma once
// The parts most module descriptors share.
#include "engine/engine.h"

#include <QSize>

namespace lanqi {

// A one-line box with its caption and start text, in a group of the page.
Field lineField(const QString &name, const QString &label, const QString &value, int group);
// A box the page does not show, holding value.
Field hiddenField(const QString &name, const QString &value = QString());
// Option buttons named optionNames; choosing one puts its value in the field.
Field optionsField(const QString &name, const QStringList &captions, const QStringList &optionNames,
                   const QStringList &values, int group);

// A colour pair field.
Field colourField(const QString &label, const QString &decimal, const QString &hex, const QString &swatch,
                  const QString &decimalDefault, int group, const QString &hexDefault = QString());

// A placeholder searched together with one double quote on each side. The
// templates write such attributes with doubled quotes (href=""[连接一]""), so
// replacing the quoted placeholder leaves one pair around the value; where the
// value is shown as text, the template writes one quote on each side and none
// is left.
QString quoted(const QString &placeholder);

// The refusal every module shows, around its data name.
QString refusalFor(const QString &dataName);

// Sample addresses for default field values. A sample picture's address names
// the size the field wants, and the preview draws it at that size.
QString samplePicture(int n, QSize size);
QString sampleShop(int n);
// A sample avatar of the customer-service panel (60 × 60), n from 1.
QString sampleAvatar(int n);

} // namespace lanqi
