#pragma once
// The column mapping of the "批量生成" dialog: the table's columns beside
// the module's fields, one list of fields per column, and the first row's
// code as the choices stand. A mapping the seller made is kept per module and
// table layout, in a small file beside the settings file, and offered the
// next time a table of the same layout is chosen.
#include "engine/batchmap.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace lanqi {

class ColumnMappingView : public QWidget {
    Q_OBJECT
public:
    explicit ColumnMappingView(const Module &module, QWidget *parent = nullptr);

    // Shows the columns of a table that was read; the saved mapping of its
    // layout, if there is one, else what the names say.
    void setTable(const TableFile &file);
    void clear();
    bool hasTable() const { return m_hasTable; }

    // The table as the choices stand: its error names a column still to be
    // chosen.
    BatchTable table() const;
    // Keeps the choices for the next table of this layout.
    void remember() const;
    // The column's list of fields (the first column is 0).
    QComboBox *fieldList(int column) const;

    // The file the mappings are kept in.
    static QString storePath();

Q_SIGNALS:
    void changed();

private:
    ColumnMapping mapping() const;
    void showPreview();

    const Module &m_module;
    TableFile m_file;
    bool m_hasTable = false;
    QLabel *m_note = nullptr;
    QTableWidget *m_columns = nullptr;
    QPlainTextEdit *m_preview = nullptr;
};

} // namespace lanqi
