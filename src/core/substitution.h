#pragma once
#include <QList>
#include <QString>

namespace lanqi {

struct Replacement {
    QString search;
    QString value;
};

// Replaces every occurrence of search, scanning from the first character, exact
// and case-sensitive; the inserted value is not scanned again by this step.
// An empty search string changes nothing.
void replaceAll(QString &text, const QString &search, const QString &value);

// Runs the steps one after the other, each on the result of the one before, so a
// value holding a later search string is changed by that later step.
QString substitute(QString text, const QList<Replacement> &steps);

} // namespace lanqi
