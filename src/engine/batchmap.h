#pragma once
// Which field each column of a table fills, when the table's own names are
// not the module's: made once in the "批量生成" dialog and kept per module and
// table layout, or written as a file for `lanqi-cli batch --map`.
//
// The file is UTF-8 text, one column a line: the column as the table names it
// (or "第 N 列" by its position), "=", and the field as a column name of the
// table would name it (its caption, "第 2 个产品地址", its objectName or its
// line of the data file); nothing after "=" leaves the column unused. Lines
// starting with "#" and blank lines are comments.
#include "engine/batch.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace lanqi {

struct ColumnMapping {
    struct Entry {
        QString column; // the column's name, or "第 N 列"
        QString field;  // empty: the column is not used
    };
    QList<Entry> entries;
    QString error; // the text could not be read; the message says where

    bool ok() const { return error.isEmpty(); }
    // The entry for the column at index with this name, or nullptr.
    const Entry *find(int index, const QString &name) const;
};

ColumnMapping parseColumnMapping(const QString &text);
ColumnMapping readColumnMapping(const QString &path);
QString columnMappingText(const ColumnMapping &mapping, const QString &comment = QString());

// The key of a table layout: the same names in the same order give the same
// key, so a mapping made for one export of a seller's tool serves the next.
QString tableLayoutKey(const QStringList &names);

// How a mapping names the column at index: by its name, or "第 N 列" when
// the table gives it no name or the same name twice.
QString columnKey(const QStringList &names, qsizetype index);

// A starting mapping for a table: each column that names a field as it
// stands, the seller assistant's usual columns by their meaning, the others
// unused. notes gets, column by column, why a field was chosen when it was
// guessed.
ColumnMapping startingMapping(const Module &module, const TableFile &table, QStringList *notes = nullptr);
// The same as the text of a mapping file; comment lines say which were
// guessed and give the seller assistant's English names.
QString startingMappingText(const Module &module, const TableFile &table);

// The mapping that gives the table's columns the boxes they now have.
ColumnMapping mappingOf(const Module &module, const BatchTable &table);

} // namespace lanqi
