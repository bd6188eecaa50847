#pragma once
// Getting a module's inputs back from code it generated: the module's
// substitution run backwards over its template.
#include "core/codematch.h"
#include "core/substitution.h"
#include "engine/formmodel.h"

#include <QStringList>

namespace lanqi {

// The most code recovering reads, counted in a file's bytes or in characters:
// the generator stops at the same size, so larger code is no module's. The
// window and the command line refuse larger code files with the same words.
inline constexpr qint64 MaxCodeSize = MaxSubstitutedLength;
QString codeFileTooLarge();

struct Recovery {
    // The module's defaults with every box the code carries set from it; a
    // colour comes back through its decimal box, as the chooser sets it.
    Values values;
    // The boxes set from the code, in the order a form sets them so that each
    // box's reaction runs as typing would: a colour's decimal box before its
    // #RRGGBB box.
    QStringList recovered;
    // The whole form after the boxes were set, for a page to take at once.
    FormState state;
    QString error; // why nothing was recovered
    // What setting the boxes raised (a text a box refused).
    QList<Notice> notices;
    bool ok() const { return error.isEmpty(); }
};

// Matches the code against the module's template. Fails, changing nothing,
// where the code does not follow the template (the message says where it
// stopped) or can be read more than one way (the message names the fields).
// Code over MaxCodeSize characters is refused unread. Starts from a form as
// it stands (a fresh form: the defaults) and leaves it as it was. Boxes that
// shape the template itself (a choice of template, a position a search text
// ends in) are tried in every setting they offer until one reads the code.
Recovery recover(const FormModel &start, const QString &code);
Recovery recover(const Module &module, const QString &code);

// The pattern a module's code is read by, for the given values of the boxes
// that shape it.
CodePattern recoveryPattern(const Module &module, const Values &values);

// How messages name a box: its caption, and its objectName where the caption
// does not tell it apart.
QString describeField(const Module &module, const QString &name);

} // namespace lanqi
