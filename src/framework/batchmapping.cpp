/*
 * Shows each column of a read table with its first value and a field chooser, plus the code the
 * first row generates. Choices are turned into a ColumnMapping, which batchTable applies to the
 * file to give the rows a run uses. Choices are saved per module and column layout in an ini file
 * beside the settings file. They are applied again when a table with the same column names is
 * opened. setTable must come before mapping, table or remember give anything; clear returns the
 * view to no table.
 */
#include "framework/batchmapping.h"

#include "core/quoting.h"
#include "core/settings.h"
#include "engine/engine.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lanqi {

namespace {

// Item data of the lists: the box, or one of these.
const QString Unused = QStringLiteral("-");
// A null string, told apart from Unused because Unused is never empty.
const QString Undecided = QString();

// The module id keeps one layout's saved choices apart between modules.
QString storeKey(const Module &module, const QStringList &names) { return module.id + u'/' + tableLayoutKey(names); }

} // namespace

QString ColumnMappingView::storePath()
{
    return QFileInfo(Settings::file()).absoluteDir().filePath(QStringLiteral("lanqi-batch-columns.ini"));
}

ColumnMappingView::ColumnMappingView(const Module &module, QWidget *parent)
    : QWidget(parent)
    , m_module(module)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("列对应说明"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto *split = new QSplitter(Qt::Horizontal);
    m_columns = new QTableWidget(0, 3);
    m_columns->setObjectName(QStringLiteral("列对应"));
    m_columns->setHorizontalHeaderLabels(
        {QStringLiteral("表格的列"), QStringLiteral("第一行"), QStringLiteral("填入的字段")});
    m_columns->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_columns->verticalHeader()->setVisible(false);
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview = new QPlainTextEdit;
    m_preview->setObjectName(QStringLiteral("代码预览"));
    m_preview->setReadOnly(true);
    m_preview->setPlaceholderText(QStringLiteral("第一行生成的代码显示在这里。"));
    split->addWidget(m_columns);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    clear();
}

void ColumnMappingView::clear()
{
    m_file = TableFile();
    m_hasTable = false;
    m_columns->setRowCount(0);
    m_preview->clear();
    m_note->setText(QStringLiteral("选择表格后，这里列出表格的列和它们填入的字段。"));
}

QComboBox *ColumnMappingView::fieldList(int column) const
{
    return qobject_cast<QComboBox *>(m_columns->cellWidget(column, 2));
}

void ColumnMappingView::setTable(const TableFile &file)
{
    m_file = file;
    m_hasTable = true;
    // The first record holds the column names; an empty file gives an empty list and so no rows.
    const QStringList names = file.records.value(0);

    // The saved choices of this layout, else what the names say.
    const QSettings store(storePath(), QSettings::IniFormat);
    const QString saved = store.value(storeKey(m_module, names)).toString();
    const bool fromStore = !saved.isEmpty();
    QStringList notes;
    // Saved choices take precedence; notes explaining a guess come only from startingMapping.
    const ColumnMapping start = fromStore ? parseColumnMapping(saved) : startingMapping(m_module, file, &notes);

    // Keeps the view's changed signal quiet while the rows are built.
    QSignalBlocker quiet(this);
    m_columns->setRowCount(int(names.size()));
    int undecided = 0;
    for (int c = 0; c < names.size(); ++c) {
        const QString english = file.otherNames.value(c).trimmed();
        auto *name = new QTableWidgetItem(names.at(c).trimmed().isEmpty() ? QStringLiteral("（第 %1 列）").arg(c + 1)
                                                                          : names.at(c));
        if (!english.isEmpty())
            name->setToolTip(english);
        m_columns->setItem(c, 0, name);
        // The first and last characters of quoteValue's result are dropped.
        m_columns->setItem(c, 1, new QTableWidgetItem(quoteValue(file.records.value(1).value(c)).mid(1).chopped(1)));

        auto *list = new QComboBox;
        list->setObjectName(QStringLiteral("字段%1").arg(c + 1));
        list->addItem(QStringLiteral("（不用）"), Unused);
        // Fields whose label is bare-empty are not offered unless the mapping names them.
        for (const auto &f : m_module.fields)
            if (!bareLabel(f.label).isEmpty())
                list->addItem(fieldColumnName(m_module, f.name), f.name);
        const ColumnMapping::Entry *entry = start.find(c, names.at(c));
        QString box;
        if (entry && !entry->field.isEmpty()) {
            const ColumnName resolved = resolveColumn(m_module, entry->field);
            box = resolved.box;
            if (!box.isEmpty() && list->findData(box) < 0)
                list->addItem(fieldTitle(m_module, box), box); // a box without a caption, named in a file
        }
        if (!box.isEmpty()) {
            list->setCurrentIndex(list->findData(box));
        } else if (names.at(c).trimmed().isEmpty() || (entry && entry->field.isEmpty() && (fromStore || !entry))) {
            list->setCurrentIndex(0);
        } else if (entry && entry->field.isEmpty()) {
            // A name that is no field: the seller decides.
            list->insertItem(0, QStringLiteral("（请选择）"), Undecided);
            list->setCurrentIndex(0);
            ++undecided;
        }
        if (!notes.value(c).isEmpty())
            list->setToolTip(notes.value(c));
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] {
            // Once chosen, "（请选择）" is gone.
            if (const int k = list->findData(Undecided); k >= 0 && list->currentIndex() != k) {
                QSignalBlocker block(list);
                list->removeItem(k);
            }
            showPreview();
            Q_EMIT changed();
        });
        m_columns->setCellWidget(c, 2, list);
    }
    QString note = fromStore ? QStringLiteral("已套用上次为这种表格保存的列对应，可以再改。")
                             : QStringLiteral("按列名对应好了能认出的列。");
    if (file.format == TableFormat::SellerAssistant)
        note = QStringLiteral("这是淘宝助理导出的表格。") + note;
    if (undecided > 0)
        note += QStringLiteral("还有 %1 列要选择填入哪个字段（不需要的选“（不用）”）。").arg(undecided);
    m_note->setText(note);
    showPreview();
}

ColumnMapping ColumnMappingView::mapping() const
{
    ColumnMapping mapping;
    const QStringList names = m_file.records.value(0);
    for (int c = 0; c < m_columns->rowCount(); ++c) {
        const QComboBox *list = fieldList(c);
        const QString data = list->currentData().toString();
        if (data == Undecided)
            continue; // not in the mapping: the column's own name decides, and fails
        // "（不用）" is recorded as an empty field name, so the column is kept in the mapping but
        // fills no field.
        mapping.entries.append({columnKey(names, c), data == Unused ? QString() : fieldColumnName(m_module, data)});
    }
    return mapping;
}

BatchTable ColumnMappingView::table() const
{
    // Without setTable the result carries the same message the dialog gives.
    if (!m_hasTable) {
        BatchTable none;
        none.error = QStringLiteral("请先选择表格文件。");
        return none;
    }
    const ColumnMapping choices = mapping();
    return batchTable(m_module, m_file, &choices);
}

void ColumnMappingView::remember() const
{
    if (!m_hasTable)
        return;
    QSettings store(storePath(), QSettings::IniFormat);
    // Saved under the key setTable reads, so the next table with these column names gets these
    // choices.
    store.setValue(storeKey(m_module, m_file.records.value(0)), columnMappingText(mapping()));
}

void ColumnMappingView::showPreview()
{
    const BatchTable t = table();
    if (!t.ok()) {
        m_preview->setPlainText(t.error);
        return;
    }
    // Only the first row is generated for the preview; its error replaces the code when it fails.
    const BatchRow row = generateRow(m_module, t, 0);
    m_preview->setPlainText(row.ok() ? row.code : batchRowMessage(row, row.error));
}

} // namespace lanqi
