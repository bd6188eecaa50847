#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace lanqi {

struct Replacement {
    QString search;
    QString value;
};

// The most text a substitution may produce, in characters. The largest real
// output is under 100 KB; values that hold the placeholders of later steps can
// multiply the text at every step, and this stops them long before memory or
// patience runs out.
inline constexpr qsizetype MaxSubstitutedLength = 16 * 1024 * 1024;

// Replaces every occurrence of search, scanning from the first character, exact
// and case-sensitive; the inserted value is not scanned again by this step.
// An empty search string changes nothing. The result is built in one pass, so
// the work grows with the length of the text, not with its square.
// Returns false, and leaves text as it was, when the result would be longer
// than limit.
bool replaceAll(QString &text, const QString &search, const QString &value, qsizetype limit = MaxSubstitutedLength);

// Runs the steps one after the other, each on the result of the one before, so a
// value holding a later search string is changed by that later step. nullopt
// when a step's result would pass MaxSubstitutedLength.
std::optional<QString> substitute(QString text, const QList<Replacement> &steps);

} // namespace lanqi
