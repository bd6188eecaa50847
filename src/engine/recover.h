#pragma once
// Getting a module's inputs back from code it generated: the module's
// substitution run backwards over its template.
#include "engine/module.h"

#include <QStringList>

namespace lanqi {

struct Recovery {
    // The module's defaults with every box the code carries set from it; a
    // colour comes back through its decimal box, as the chooser sets it.
    Values values;
    // The boxes set from the code, in the order a form sets them so that each
    // box's reaction runs as typing would: a colour's decimal box before its
    // #RRGGBB box.
    QStringList recovered;
    QString error;         // why nothing was recovered
    bool ok() const { return error.isEmpty(); }
};

// Matches the code against the module's template. Fails, changing nothing,
// where the code does not follow the template (the message says where it
// stopped) or can be read more than one way (the message names the fields).
Recovery recover(const Module &module, const QString &code);

// How messages name a box: its caption, and its objectName where the caption
// does not tell it apart.
QString describeField(const Module &module, const QString &name);
// A caption without the colon after it: "图片一:" is "图片一".
QString bareLabel(QString label);

} // namespace lanqi
