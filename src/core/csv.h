#pragma once
// Comma- or tab-separated tables as spreadsheet programs save them: records
// end at CR LF, LF or CR; a field in double quotes may hold separators, line
// breaks and doubled quotes; the last record needs no terminator, and blank
// lines at the end of the file are no records. One pass over the text, so a
// hostile file costs no more than its length, and the limits stop it early.
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

namespace lanqi {

struct CsvTable {
    QList<QStringList> records;
    QString error;       // empty when the whole text was read
    int errorRecord = 0; // 1-based record where the error was found
    bool cancelled = false;
    bool ok() const { return error.isEmpty(); }
};

struct CsvOptions {
    QChar separator = u',';
    // Zero: no limit. Records count blank lines too, so a file of nothing
    // but line ends is stopped as early as any other.
    int maxRecords = 0;
    int maxColumns = 0;
    int maxCellChars = 0;
    // Looked at between records; set, the read stops with cancelled.
    const std::atomic_bool *cancel = nullptr;
};

CsvTable parseCsv(const QString &text, const CsvOptions &options = {});

// The separator a table's text uses: a tab when its first lines hold tabs
// and no more commas than tabs, else a comma.
QChar detectSeparator(const QString &text);

} // namespace lanqi
