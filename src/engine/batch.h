#pragma once
// Generating one module many times from a product table: one row of the table
// in, the row's code and data file out.
//
// The table's names row names the columns: a field's caption as the form
// shows it (without its colon; "第 2 个产品地址" where several fields share
// it), the box's objectName, or the 1-based line of the data file. A mapping
// (batchmap.h) names the field of a column whose own name is none of these.
// Columns not named keep the module's defaults.
#include "core/tablefile.h"
#include "engine/module.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace lanqi {

struct ColumnMapping;

struct BatchTable {
    struct Row {
        int number = 0; // 1 for the first row under the names
        int line = 0;   // the row's line in the table
        QStringList cells;
    };
    QStringList names;       // the column names as the table has them
    QStringList otherNames;  // the seller assistant's English names
    QStringList boxes;       // the box each column fills; empty for a column left unused
    QList<Row> rows;         // blank rows left out
    QString error;           // the table cannot be used: nothing is to be generated
    bool unreadable = false; // the error is the file's, not its names'
    bool cancelled = false;
    bool ok() const { return error.isEmpty(); }
};

// The box a column name stands for, or the message saying why there is none.
struct ColumnName {
    QString box;
    QString error;
};
ColumnName resolveColumn(const Module &module, const QString &name);

// A field as the seller knows it: “宝贝标题”, or 第 2 个“产品地址” when
// several fields share the caption; a box without a caption by its line of
// the data file. Never the objectName.
QString fieldTitle(const Module &module, const QString &box);
// The same as a column name resolveColumn takes back: 宝贝标题, 第 2 个产品地址, 12.
QString fieldColumnName(const Module &module, const QString &box);

// From the records of a table (the names first). namesLine is the line of
// the table that holds the names; the mapping, when given, decides the box of
// every column it names.
BatchTable batchTable(const Module &module, const QList<QStringList> &records, int namesLine = 1,
                      const ColumnMapping *mapping = nullptr);
BatchTable batchTable(const Module &module, const TableFile &file, const ColumnMapping *mapping = nullptr);
// From a table file in any format tablefile.h reads.
BatchTable readBatchTable(const Module &module, const QString &path, const ColumnMapping *mapping = nullptr);

struct BatchRow {
    int number = 0;
    int line = 0;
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
QString batchRowMessage(int number, const QString &text, int line = 0);
QString batchRowMessage(const BatchRow &row, const QString &text);

// Holds the output folder for one run: a second run into the same folder,
// from this program or another, is refused while the first goes on, so the
// rows of two tables never mix.
class BatchFolderLock {
public:
    explicit BatchFolderLock(const QString &folder);
    // False with the message to show when another run holds the folder.
    bool lock(QString *error);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
};

} // namespace lanqi
