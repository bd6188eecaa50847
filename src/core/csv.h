#pragma once
// Comma-separated tables as spreadsheet programs save them: records end at
// CR LF, LF or CR; a field in double quotes may hold commas, line breaks and
// doubled quotes; the last record needs no terminator, and blank lines at the
// end of the file are no records. One pass over the text, so a hostile file
// costs no more than its length.
#include <QList>
#include <QString>
#include <QStringList>

namespace lanqi {

struct CsvTable {
    QList<QStringList> records;
    QString error;       // empty when the whole text was read
    int errorRecord = 0; // 1-based record where the error was found
    bool ok() const { return error.isEmpty(); }
};

CsvTable parseCsv(const QString &text);

} // namespace lanqi
