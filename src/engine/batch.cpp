/*
 * Turns a product table into one generated module per row. batchTable resolves each column name to
 * a box through resolveColumn or a ColumnMapping and keeps the non-blank rows. generateRow fills a
 * FormModel from the module's defaults with each cell, which cellText first checks as the box
 * would check typing, and then generates the code. writeBatchRow saves the code and data file
 * under the row's number. BatchFolderLock keeps two runs out of one output folder.
 */
#include "engine/batch.h"

#include "core/colour.h"
#include "core/datafile.h"
#include "core/quoting.h"
#include "core/savefile.h"
#include "engine/batchmap.h"
#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace lanqi {

namespace {

bool isBlankRow(const QStringList &cells)
{
    // A row counts as blank when every cell holds only whitespace, including a row with no cells
    // at all.
    for (const auto &c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

bool hasLineBreak(const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); }

// The fields that show this caption, in the order of the form.
QStringList fieldsCaptioned(const Module &module, const QString &caption)
{
    QStringList names;
    // An empty caption matches nothing, so boxes without a caption are never grouped as sharing
    // one.
    if (caption.isEmpty())
        return names;
    for (const auto &f : module.fields)
        if (bareLabel(f.label) == caption)
            names << f.name;
    return names;
}

// A cell as the box would take it when typed: nothing a box refuses, and a
// line break in a multi-line box as the box gives it back, CR LF.
QString cellText(const Module &module, const QString &box, QString text, BatchRow &row)
{
    // Each failing check sets row.error and still returns the text; the caller stops on row.ok().
    // A box that module.field does not find is returned unchecked.
    const Field *f = module.field(box);
    const QString name = fieldTitle(module, box);
    if (!f)
        return text;
    if (f->kind == FieldKind::MultiLine) {
        if (hasLineBreak(text)) {
            // CR LF becomes LF first, so the later step cannot double it; then a lone CR becomes
            // LF and every LF becomes CR LF: "a\rb\r\nc" ends as "a\r\nb\r\nc".
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(u'\r', u'\n');
            text.replace(u'\n', QStringLiteral("\r\n"));
            row.warnings
                << QStringLiteral("字段%1含有换行：代码照常生成，但这一行的数据文件在程序中导入时会被拒绝。").arg(name);
        }
        return text;
    }
    if (f->kind == FieldKind::Combo) {
        // The cell must equal one of the items exactly; a blank cell fails unless an empty item
        // exists.
        if (!f->items.contains(text))
            row.error
                = QStringLiteral("字段%1只能选：%2，不能是%3。").arg(name, f->items.join(u'、'), quoteValue(text));
        return text;
    }
    if (hasLineBreak(text)) {
        row.error = QStringLiteral("字段%1只有一行，不能含换行。").arg(name);
        return text;
    }
    // The colour number check runs only for the field's own box; a cell aimed at its hexName box
    // skips it.
    if (f->kind == FieldKind::Colour && f->name == box && !colourNumberFromText(text)) {
        row.error = QStringLiteral("字段%1要填 0 到 16777215 之间的颜色数值，不能是%2。").arg(name, quoteValue(text));
        return text;
    }
    if (f->digitsOnly) {
        // Only ASCII digits pass, so an empty cell passes, while "12.5" or a full-width digit
        // fails.
        for (QChar c : text)
            if (c < u'0' || c > u'9') {
                row.error = QStringLiteral("字段%1只能填数字，不能是%2。").arg(name, quoteValue(text));
                return text;
            }
    }
    if (f->maxLength > 0 && text.size() > f->maxLength)
        row.error = QStringLiteral("字段%1最多 %2 个字，%3太长了。")
                        .arg(name, QString::number(f->maxLength), quoteValue(text));
    return text;
}

} // namespace

QString fieldTitle(const Module &module, const QString &box)
{
    for (const auto &f : module.fields) {
        // With three fields captioned 产品地址, the second gives 第 2 个“产品地址”, and its hexName box adds
        // 的 #RRGGBB 值. An empty caption breaks out to the data file line, then to the bare box.
        if (f.name != box && f.hexName != box)
            continue;
        const QString caption = bareLabel(f.label);
        if (caption.isEmpty())
            break;
        const QStringList sharing = fieldsCaptioned(module, caption);
        QString title = sharing.size() > 1
                            ? QStringLiteral("第 %1 个“%2”").arg(QString::number(sharing.indexOf(f.name) + 1), caption)
                            : QStringLiteral("“%1”").arg(caption);
        if (f.hexName == box && f.name != box)
            title += QStringLiteral("的 #RRGGBB 值");
        return title;
    }
    if (const qsizetype line = module.lines.indexOf(box); line >= 0)
        return QStringLiteral("“数据文件第 %1 行”").arg(line + 1);
    return QStringLiteral("“%1”").arg(box);
}

QString fieldColumnName(const Module &module, const QString &box)
{
    // Only a field's own name gets a caption; a hexName box falls through to its data file line or
    // its bare text.
    if (const Field *f = module.field(box); f && f->name == box) {
        const QString caption = bareLabel(f->label);
        const QStringList sharing = fieldsCaptioned(module, caption);
        if (sharing.size() == 1)
            return caption;
        if (sharing.size() > 1)
            return QStringLiteral("第 %1 个%2").arg(QString::number(sharing.indexOf(box) + 1), caption);
    }
    if (const qsizetype line = module.lines.indexOf(box); line >= 0)
        return QString::number(line + 1);
    return box;
}

ColumnName resolveColumn(const Module &module, const QString &rawName)
{
    const QString name = rawName.trimmed();
    // The order of the tries sets precedence: an exact name or hexName, then a unique caption,
    // then the "第 k 个" form, and last a line number. A caption that is all digits therefore wins
    // over the line of that number.
    for (const auto &f : module.fields)
        if (f.name == name || (!f.hexName.isEmpty() && f.hexName == name))
            return {name, {}};
    const QStringList labelled = fieldsCaptioned(module, bareLabel(name));
    if (labelled.size() == 1)
        return {labelled.first(), {}};
    if (labelled.size() > 1)
        return {{},
                QStringLiteral("列名%1是 %2 个字段共用的标签，请写成“第 1 个%3”到“第 %2 个%3”，或者用数据文件的行号。")
                    .arg(quoteValue(name), QString::number(labelled.size()), bareLabel(name))};
    // "第 2 个产品地址", with or without blanks and quotes.
    static const QRegularExpression nth(QStringLiteral("^第\\s*(\\d{1,4})\\s*个\\s*[“\"]?(.*?)[”\"]?$"));
    if (const auto m = nth.match(name); m.hasMatch()) {
        const QStringList sharing = fieldsCaptioned(module, bareLabel(m.captured(2)));
        // "第 4 个产品地址" with three sharing fields gives the error; a caption no field shows falls
        // through to the line-number try.
        const int k = m.captured(1).toInt();
        if (k >= 1 && k <= sharing.size())
            return {sharing.at(k - 1), {}};
        if (!sharing.isEmpty())
            return {{},
                    QStringLiteral("列名%1：标签“%2”只有 %3 个字段。")
                        .arg(quoteValue(name), bareLabel(m.captured(2)), QString::number(sharing.size()))};
    }
    bool isNumber = false;
    const int line = name.toInt(&isNumber);
    // Line numbers count from 1: "12" gives module.lines.at(11).
    if (isNumber && line >= 1 && line <= module.lineCount())
        return {module.lines.at(line - 1), {}};
    return {{},
            QStringLiteral("未知的列名%1：它不是“%2”的字段标签或字段名，也不是 1 到 %3 之间的数据文件行号。")
                .arg(quoteValue(name), module.caption, QString::number(module.lineCount()))};
}

BatchTable batchTable(const Module &module, const QList<QStringList> &records, int namesLine,
                      const ColumnMapping *mapping)
{
    BatchTable table;
    if (records.isEmpty()) {
        table.error = QStringLiteral("表格是空的：第一行应当是列名。");
        return table;
    }
    table.names = records.first();
    for (qsizetype c = 0; c < table.names.size(); ++c) {
        const QString &name = table.names.at(c);
        // A mapping entry, found by column index and name, decides the column even when the
        // table's own name would resolve.
        const ColumnMapping::Entry *mapped = mapping ? mapping->find(int(c), name) : nullptr;
        // A column is unused when its entry names no field, or when it has neither entry nor name.
        // The second kind is refused if any data row fills it.
        if ((mapped && mapped->field.trimmed().isEmpty()) || (!mapped && name.trimmed().isEmpty())) {
            // A column the mapping leaves unused, or one a spreadsheet program
            // wrote past the last one in use.
            if (!mapped)
                for (qsizetype r = 1; r < records.size(); ++r)
                    if (!records.at(r).value(c).trimmed().isEmpty()) {
                        table.error = QStringLiteral("第 %1 列没有列名。").arg(c + 1);
                        return table;
                    }
            // The empty box keeps boxes aligned with the cells, one entry per column.
            table.boxes << QString();
            continue;
        }
        const ColumnName column = resolveColumn(module, mapped ? mapped->field : name);
        if (!column.error.isEmpty()) {
            table.error = QStringLiteral("第 %1 列：%2").arg(QString::number(c + 1), column.error);
            return table;
        }
        // Two columns that resolve to the same box are refused, since the later would overwrite
        // the earlier.
        if (const qsizetype before = table.boxes.indexOf(column.box); before >= 0) {
            table.error = QStringLiteral("第 %1 列和第 %2 列填的是同一个字段%3。")
                              .arg(QString::number(before + 1), QString::number(c + 1), fieldTitle(module, column.box));
            return table;
        }
        table.boxes << column.box;
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList &cells = records.at(r);
        if (isBlankRow(cells))
            continue;
        table.rows.append({int(r), namesLine + int(r), cells});
    }
    if (table.rows.isEmpty())
        table.error = QStringLiteral("表格里只有列名，没有数据行。");
    return table;
}

BatchTable batchTable(const Module &module, const TableFile &file, const ColumnMapping *mapping)
{
    if (!file.ok()) {
        BatchTable table;
        table.error = file.error;
        table.unreadable = true;
        table.cancelled = file.cancelled;
        return table;
    }
    BatchTable table = batchTable(module, file.records, file.namesLine, mapping);
    table.otherNames = file.otherNames;
    return table;
}

BatchTable readBatchTable(const Module &module, const QString &path, const ColumnMapping *mapping)
{
    return batchTable(module, readTableFile(path), mapping);
}

// Kept small on purpose: the defaults, then each cell as typing would set it.
BatchRow generateRow(const Module &module, const BatchTable &table, qsizetype index)
{
    const BatchTable::Row &source = table.rows.at(index);
    BatchRow row;
    row.number = source.number;
    row.line = source.line;
    // Cells beyond the named columns must be blank, which allows the empty cells a spreadsheet may
    // pad rows with.
    for (qsizetype c = table.boxes.size(); c < source.cells.size(); ++c)
        if (!source.cells.at(c).trimmed().isEmpty()) {
            row.error = QStringLiteral("这一行的单元格比列名多。");
            return row;
        }
    FormModel form(module);
    for (qsizetype c = 0; c < table.boxes.size(); ++c) {
        const QString &box = table.boxes.at(c);
        if (box.isEmpty())
            continue;
        // A cell a spreadsheet program left off the end of the row is empty.
        const QString text = cellText(module, box, source.cells.value(c), row);
        if (!row.ok())
            return row;
        form.setText(box, text);
        // A cell the form would not take (an address that is none) fails the
        // row as the window would have refused it.
        if (const QList<Notice> told = form.takeNotices(); !told.isEmpty()) {
            // Only the first notice is reported; values are captured as they stood at the refusal.
            row.values = form.values();
            row.error = fieldTitle(module, told.first().box) + told.first().text;
            return row;
        }
    }
    row.values = form.values();
    // Generation uses the full values, defaults included; a failure carries the module's own
    // message.
    const Outcome code = generateCode(module, row.values);
    if (!code.ok()) {
        row.error = code.error;
        return row;
    }
    row.code = code.text;
    return row;
}

QString batchFileName(const Module &module, int number, const QString &extension)
{
    // Row 3 with extension "html" gives "3-<id>.html"; distinct row numbers keep rows from
    // overwriting each other.
    return QStringLiteral("%1-%2.%3").arg(QString::number(number), module.id, extension);
}

bool writeBatchRow(const Module &module, BatchRow &row, const QString &folder)
{
    const QDir dir(folder);
    SaveError error;
    const QString html = dir.filePath(batchFileName(module, row.number, QStringLiteral("html")));
    // The code file is written first. If it cannot be saved, the data file is not tried; if the
    // data file fails, the code file stays written.
    if (!saveFile(html, row.code.toUtf8(), &error)) {
        row.error = cannotWriteMessage(html, error);
        return false;
    }
    const QString data = dir.filePath(batchFileName(module, row.number, QStringLiteral("clc")));
    if (!writeDataFile(data, exportLines(module, row.values), &error)) {
        row.error = cannotWriteMessage(data, error);
        return false;
    }
    return true;
}

QString batchRowMessage(int number, const QString &text, int line)
{
    return QStringLiteral("第 %1 行（表格第 %2 行）：%3")
        .arg(QString::number(number), QString::number(line > 0 ? line : number + 1), text);
}

QString batchRowMessage(const BatchRow &row, const QString &text)
{
    return batchRowMessage(row.number, text, row.line);
}

BatchFolderLock::BatchFolderLock(const QString &folder)
    : m_folder(folder)
{ }

bool BatchFolderLock::lock(QString *error)
{
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral(".lanqi-batch.lock")));
    // A lock left by a run that died is taken over at once, its process being
    // gone; the lock of a run that goes on never turns stale, however long.
    m_lock->setStaleLockTime(0);
    // tryLock(0) does not wait, so a held lock refuses the run at once.
    if (m_lock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString app;
    // The holder's process id is read only for the message; the lock object is then dropped, so
    // nothing is held after a refusal.
    m_lock->getLockInfo(&pid, &host, &app);
    *error = QStringLiteral("输出文件夹 %1 正在被另一次批量生成使用（进程 %2）。两次生成写进同一个文件夹会混在一起，"
                            "请等它结束，或者换一个文件夹。")
                 .arg(QDir::toNativeSeparators(m_folder), QString::number(pid));
    m_lock.reset();
    return false;
}

} // namespace lanqi
