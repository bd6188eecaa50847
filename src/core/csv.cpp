#include "core/csv.h"

#include "core/quoting.h"

namespace lanqi {

QChar detectSeparator(const QString &text)
{
    // The first few lines that hold anything: a title line such as "version
    // 1.00" has neither.
    qsizetype tabs = 0;
    qsizetype commas = 0;
    int lines = 0;
    const qsizetype end = std::min<qsizetype>(text.size(), 1 << 16);
    for (qsizetype i = 0; i < end && lines < 5; ++i) {
        const QChar c = text.at(i);
        if (c == u'\t')
            ++tabs;
        else if (c == u',')
            ++commas;
        else if (c == u'\n')
            ++lines;
    }
    return tabs > 0 && tabs >= commas ? QChar(u'\t') : QChar(u',');
}

CsvTable parseCsv(const QString &text, const CsvOptions &options)
{
    const QChar sep = options.separator;
    CsvTable table;
    const QChar *c = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1; // line of the file, for the message about an open quote

    QStringList record;
    QString field;
    bool recordOpen = false; // something has been read since the last record ended

    auto fail = [&](const QString &error) {
        table.error = error;
        table.errorRecord = int(table.records.size()) + 1;
        table.records.clear();
        return table;
    };
    // A cell or a row past the limits; checked as each cell ends, so no cell
    // grows far beyond its limit before it is refused.
    auto fieldTooLarge = [&] { return options.maxCellChars > 0 && field.size() > options.maxCellChars; };
    auto cellMessage = [&] {
        return QStringLiteral("第 %1 行第 %2 列的单元格超过 %3 个字：%4")
            .arg(QString::number(table.records.size() + 1), QString::number(record.size() + 1),
                 QString::number(options.maxCellChars), quoteValue(field));
    };
    // At a separator the record holds the cells before it; the one being
    // ended and at least one after it make two more.
    auto tooManyColumns = [&] { return options.maxColumns > 0 && record.size() + 2 > options.maxColumns; };
    auto columnsMessage = [&] {
        return QStringLiteral("第 %1 行超过 %2 列。")
            .arg(QString::number(table.records.size() + 1), QString::number(options.maxColumns));
    };
    auto endRecord = [&] {
        record.append(field);
        table.records.append(record);
        record.clear();
        field.clear();
        recordOpen = false;
    };
    // CR LF, LF and CR each end a record; true when one was consumed.
    auto takeLineEnd = [&]() -> bool {
        if (c[i] == u'\r') {
            i += (i + 1 < n && c[i + 1] == u'\n') ? 2 : 1;
            ++line;
            return true;
        }
        if (c[i] == u'\n') {
            ++i;
            ++line;
            return true;
        }
        return false;
    };

    while (i < n) {
        if (!recordOpen) {
            if (options.maxRecords > 0 && table.records.size() >= options.maxRecords)
                return fail(QStringLiteral("表格超过 %1 行。").arg(options.maxRecords));
            if (options.cancel && (table.records.size() & 255) == 0 && options.cancel->load()) {
                table.cancelled = true;
                return fail(QStringLiteral("已取消。"));
            }
        }
        recordOpen = true;
        if (c[i] == u'"') {
            const int opened = line;
            ++i;
            bool closed = false;
            while (i < n) {
                if (c[i] == u'"') {
                    if (i + 1 < n && c[i + 1] == u'"') {
                        field.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c[i] == u'\n' || (c[i] == u'\r' && !(i + 1 < n && c[i + 1] == u'\n')))
                    ++line;
                field.append(c[i++]);
                if ((field.size() & 4095) == 0 && fieldTooLarge())
                    return fail(cellMessage());
            }
            if (!closed)
                return fail(QStringLiteral("第 %1 行开始的带引号的内容直到文件末尾都没有结束的引号。").arg(opened));
            // Text after the closing quote belongs to the field, as spreadsheet
            // programs read it.
        }
        while (i < n && c[i] != sep && c[i] != u'\r' && c[i] != u'\n')
            field.append(c[i++]);
        if (fieldTooLarge())
            return fail(cellMessage());
        if (i == n)
            break;
        if (c[i] == sep) {
            if (tooManyColumns())
                return fail(columnsMessage());
            record.append(field);
            field.clear();
            ++i;
            continue;
        }
        takeLineEnd();
        endRecord();
    }
    if (recordOpen)
        endRecord();

    // Blank lines at the end are no records.
    while (!table.records.isEmpty() && table.records.last().size() == 1 && table.records.last().first().isEmpty())
        table.records.removeLast();
    return table;
}

} // namespace lanqi
