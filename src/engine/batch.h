#pragma once
// Generating one module many times from a product table: one row of the table
// in, the row's code and data file out.
//
// The table's first row names the columns: a field's caption as the form shows
// it (without its colon), the box's objectName, or the 1-based line of the
// data file. Columns not named keep the module's defaults.
#include "engine/module.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lanqi {

struct BatchTable {
    struct Row {
        int number = 0; // 1 for the first row under the names
        QStringList cells;
    };
    QStringList boxes; // the box each column fills; empty for a column with neither name nor cells
    QList<Row> rows;   // blank rows left out
    QString error;     // the table cannot be used: nothing is to be generated
    bool ok() const { return error.isEmpty(); }
};

// The box a column name stands for, or the message saying why there is none.
struct ColumnName {
    QString box;
    QString error;
};
ColumnName resolveColumn(const Module &module, const QString &name);

// From the records of a table (the names first).
BatchTable batchTable(const Module &module, const QList<QStringList> &records);
// From a comma-separated file in UTF-8 or GB18030. unreadable tells a file
// that could not be read or parsed from one whose names the module refuses.
BatchTable readBatchTable(const Module &module, const QString &path, bool *unreadable = nullptr);

struct BatchRow {
    int number = 0;
    Values values;
    QString code;
    QString error;        // a refused cell or the module's own message; nothing is written
    QStringList warnings; // written, with something the seller should know
    bool ok() const { return error.isEmpty(); }
};

// The row's values (the defaults, then each cell set as typing it would set
// it, refusing what the box would not take) and its code.
BatchRow generateRow(const Module &module, const BatchTable &table, qsizetype index);

// "<row>-<id>.<extension>"
QString batchFileName(const Module &module, int number, const QString &extension);

// Writes "<row>-<id>.html" (the code, UTF-8) and "<row>-<id>.clc" (the data
// file, as "导出" writes it) into the folder; false with row.error set when a
// file cannot be written.
bool writeBatchRow(const Module &module, BatchRow &row, const QString &folder);

// "第 3 行（表格第 4 行）：..." for a failure or a warning of the row.
QString batchRowMessage(int number, const QString &text);

} // namespace lanqi
