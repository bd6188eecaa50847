#include "core/csv.h"

namespace lanqi {

CsvTable parseCsv(const QString &text)
{
    CsvTable table;
    const QChar *c = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1; // line of the file, for the message about an open quote

    QStringList record;
    QString field;
    bool recordOpen = false; // something has been read since the last record ended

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
            }
            if (!closed) {
                table.error = QStringLiteral("第 %1 行开始的带引号的内容直到文件末尾都没有结束的引号。").arg(opened);
                table.errorRecord = int(table.records.size()) + 1;
                table.records.clear();
                return table;
            }
            // Text after the closing quote belongs to the field, as spreadsheet
            // programs read it.
        }
        while (i < n && c[i] != u',' && c[i] != u'\r' && c[i] != u'\n')
            field.append(c[i++]);
        if (i == n)
            break;
        if (c[i] == u',') {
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
