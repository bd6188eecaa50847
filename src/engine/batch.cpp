#include "engine/batch.h"

#include "core/colour.h"
#include "core/csv.h"
#include "core/datafile.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/recover.h"

#include <QDir>
#include <QFile>

namespace lanqi {

namespace {

bool isBlankRow(const QStringList &cells)
{
    for (const auto &c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

bool hasLineBreak(const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); }

// A cell as the box would take it when typed: nothing a box refuses, and a
// line break in a multi-line box as the box gives it back, CR LF.
QString cellText(const Module &module, const QString &box, QString text, BatchRow &row)
{
    const Field *f = module.field(box);
    const QString name = describeField(module, box);
    if (!f)
        return text;
    if (f->kind == FieldKind::MultiLine) {
        if (hasLineBreak(text)) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(u'\r', u'\n');
            text.replace(u'\n', QStringLiteral("\r\n"));
            row.warnings
                << QStringLiteral("字段%1含有换行：代码照常生成，但这一行的数据文件在程序中导入时会被拒绝。").arg(name);
        }
        return text;
    }
    if (f->kind == FieldKind::Combo) {
        if (!f->items.contains(text))
            row.error = QStringLiteral("字段%1只能选：%2，不能是“%3”。").arg(name, f->items.join(u'、'), text);
        return text;
    }
    if (hasLineBreak(text)) {
        row.error = QStringLiteral("字段%1只有一行，不能含换行。").arg(name);
        return text;
    }
    if (f->kind == FieldKind::Colour && f->name == box && !colourNumberFromText(text)) {
        row.error = QStringLiteral("字段%1要填 0 到 16777215 之间的颜色数值，不能是“%2”。").arg(name, text);
        return text;
    }
    if (f->digitsOnly) {
        for (QChar c : text)
            if (c < u'0' || c > u'9') {
                row.error = QStringLiteral("字段%1只能填数字，不能是“%2”。").arg(name, text);
                return text;
            }
    }
    if (f->maxLength > 0 && text.size() > f->maxLength)
        row.error = QStringLiteral("字段%1最多 %2 个字，“%3”太长了。").arg(name, QString::number(f->maxLength), text);
    return text;
}

} // namespace

ColumnName resolveColumn(const Module &module, const QString &rawName)
{
    const QString name = rawName.trimmed();
    for (const auto &f : module.fields)
        if (f.name == name || (!f.hexName.isEmpty() && f.hexName == name))
            return {name, {}};
    QStringList labelled;
    for (const auto &f : module.fields)
        if (const QString bare = bareLabel(f.label); !bare.isEmpty() && bare == bareLabel(name))
            labelled << f.name;
    if (labelled.size() == 1)
        return {labelled.first(), {}};
    if (labelled.size() > 1)
        return {{},
                QStringLiteral("列名“%1”是 %2 个字段共用的标签（%3），请改用字段名或数据文件的行号。")
                    .arg(name, QString::number(labelled.size()), labelled.join(u'、'))};
    bool isNumber = false;
    const int line = name.toInt(&isNumber);
    if (isNumber && line >= 1 && line <= module.lineCount())
        return {module.lines.at(line - 1), {}};
    return {{},
            QStringLiteral("未知的列名“%1”：它不是“%2”的字段标签或字段名，也不是 1 到 %3 之间的数据文件行号。")
                .arg(name, module.caption, QString::number(module.lineCount()))};
}

BatchTable batchTable(const Module &module, const QList<QStringList> &records)
{
    BatchTable table;
    if (records.isEmpty()) {
        table.error = QStringLiteral("表格是空的：第一行应当是列名。");
        return table;
    }
    const QStringList names = records.first();
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (names.at(c).trimmed().isEmpty()) {
            // A column a spreadsheet program wrote past the last one in use.
            for (qsizetype r = 1; r < records.size(); ++r)
                if (!records.at(r).value(c).trimmed().isEmpty()) {
                    table.error = QStringLiteral("第 %1 列没有列名。").arg(c + 1);
                    return table;
                }
            table.boxes << QString();
            continue;
        }
        const ColumnName column = resolveColumn(module, names.at(c));
        if (!column.error.isEmpty()) {
            table.error = QStringLiteral("第 %1 列：%2").arg(QString::number(c + 1), column.error);
            return table;
        }
        if (const qsizetype before = table.boxes.indexOf(column.box); before >= 0) {
            table.error
                = QStringLiteral("第 %1 列和第 %2 列填的是同一个字段%3。")
                      .arg(QString::number(before + 1), QString::number(c + 1), describeField(module, column.box));
            return table;
        }
        table.boxes << column.box;
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList &cells = records.at(r);
        if (isBlankRow(cells))
            continue;
        table.rows.append({int(r), cells});
    }
    if (table.rows.isEmpty())
        table.error = QStringLiteral("表格里只有列名，没有数据行。");
    return table;
}

BatchTable readBatchTable(const Module &module, const QString &path, bool *unreadable)
{
    if (unreadable)
        *unreadable = true;
    BatchTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("无法读取文件：%1").arg(path);
        return table;
    }
    const CsvTable csv = parseCsv(decodeTextFile(file.readAll()));
    if (!csv.ok()) {
        table.error = csv.error;
        return table;
    }
    if (unreadable)
        *unreadable = false;
    return batchTable(module, csv.records);
}

BatchRow generateRow(const Module &module, const BatchTable &table, qsizetype index)
{
    const BatchTable::Row &source = table.rows.at(index);
    BatchRow row;
    row.number = source.number;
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
            row.values = form.values();
            row.error = describeField(module, told.first().box) + told.first().text;
            return row;
        }
    }
    row.values = form.values();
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
    return QStringLiteral("%1-%2.%3").arg(QString::number(number), module.id, extension);
}

bool writeBatchRow(const Module &module, BatchRow &row, const QString &folder)
{
    const QDir dir(folder);
    const QString html = dir.filePath(batchFileName(module, row.number, QStringLiteral("html")));
    if (!saveFile(html, row.code.toUtf8())) {
        row.error = QStringLiteral("无法写入文件：%1").arg(html);
        return false;
    }
    const QString data = dir.filePath(batchFileName(module, row.number, QStringLiteral("clc")));
    if (!writeDataFile(data, exportLines(module, row.values))) {
        row.error = QStringLiteral("无法写入文件：%1").arg(data);
        return false;
    }
    return true;
}

QString batchRowMessage(int number, const QString &text)
{
    return QStringLiteral("第 %1 行（表格第 %2 行）：%3")
        .arg(QString::number(number), QString::number(number + 1), text);
}

} // namespace lanqi
