/*
 * A product table is read from a file or from bytes into a TableFile, with the reader chosen by
 * the leading bytes. The compound-document signature sends the path to readXls, the zip signature
 * sends the bytes to readXlsx, and anything else is decoded as text and parsed as CSV within the
 * TableLimits bounds. The size is checked against TableLimits::FileBytes from the file's size
 * before reading and again from the bytes read. Every reader's result then passes through
 * refuseNul, and text tables also have the seller assistant's header taken off.
 */
#include "core/tablefile.h"

#include "core/csv.h"
#include "core/quoting.h"
#include "core/textcodec.h"
#include "core/workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

namespace lanqi {

namespace {

bool startsWith(const QByteArray &bytes, const char *magic, qsizetype length)
{
    // A buffer shorter than the magic never matches, so empty bytes are neither a zip nor a
    // compound document.
    return bytes.size() >= length && std::memcmp(bytes.constData(), magic, size_t(length)) == 0;
}

bool isZip(const QByteArray &bytes) { return startsWith(bytes, "PK\x03\x04", 4); }
bool isCompoundDocument(const QByteArray &bytes) { return startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8); }

TableFile readText(const QByteArray &bytes, const std::atomic_bool *cancel)
{
    TableFile table;
    const QString text = decodeTableText(bytes);
    CsvOptions options;
    options.separator = detectSeparator(text);
    options.maxRecords = TableLimits::Rows;
    options.maxColumns = TableLimits::Columns;
    options.maxCellChars = TableLimits::CellChars;
    options.cancel = cancel;
    CsvTable csv = parseCsv(text, options);
    table.cancelled = csv.cancelled;
    // A parse error keeps the records empty; cancelled is copied before this check so it is
    // reported either way.
    if (!csv.ok()) {
        table.error = csv.error;
        return table;
    }
    table.records = std::move(csv.records);
    // Runs on the parsed records, so the version line is recognised only once it stands alone in
    // the first record.
    takeSellerAssistantHeader(table);
    return table;
}

QString tooLarge(qint64 bytes)
{
    // For example 21,000,000 bytes gives 21000000 / 1048576 = 20.0 with one decimal.
    return QStringLiteral("表格文件太大（%1 MB）。%2。")
        .arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1), tableLimitsText());
}

// A table with a NUL is refused whole, as every unreadable table is.
void refuseNul(TableFile &table)
{
    // An earlier error is kept as it is and never replaced by a NUL message.
    if (!table.ok())
        return;
    table.error = findNul(table.records, table.namesLine);
    // Clearing the records means a caller sees either a whole table or none.
    if (!table.ok())
        table.records.clear();
}

} // namespace

QString tableLimitsText()
{
    return QStringLiteral("表格文件最大 %1 MB，最多 %2 行、%3 列，每个单元格最多 %4 个字")
        .arg(QString::number(TableLimits::FileBytes / (1024 * 1024)), QString::number(TableLimits::Rows),
             QString::number(TableLimits::Columns), QString::number(TableLimits::CellChars));
}

QString decodeTableText(const QByteArray &bytes)
{
    // The byte-order mark is sliced off before decoding, so it does not become the first character
    // of the first cell.
    if (startsWith(bytes, "\xFF\xFE", 2))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.sliced(2));
    if (startsWith(bytes, "\xFE\xFF", 2))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.sliced(2));
    return decodeTextFile(bytes);
}

bool takeSellerAssistantHeader(TableFile &table)
{
    static const QRegularExpression version(QStringLiteral("^version\\s+\\d+(\\.\\d+)*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Three records are needed: the version line, the English names and the Chinese names.
    // "Version 1.00" matches after trimming, in any case, while "version 1." does not.
    if (table.records.size() < 3 || table.records.first().size() != 1
        || !version.match(table.records.first().first().trimmed()).hasMatch())
        return false;
    table.format = TableFormat::SellerAssistant;
    table.records.removeFirst();
    table.otherNames = table.records.takeFirst();
    // The Chinese names were the third line of the file, so findNul numbers rows from 3.
    table.namesLine = 3;
    return true;
}

QString findNul(const QList<QStringList> &records, int firstLine)
{
    for (qsizetype r = 0; r < records.size(); ++r)
        for (qsizetype c = 0; c < records.at(r).size(); ++c)
            if (records.at(r).at(c).contains(QChar(0)))
                return QStringLiteral("第 %1 行第 %2 列的单元格含有空字符（下面显示为 ␀）：%3。"
                                      "表格软件不会写出空字符：文件可能已损坏，或是不带字节顺序标记的 UTF-16 文本，"
                                      "请在表格软件里重新保存。")
                    .arg(QString::number(firstLine + r), QString::number(c + 1), quoteValue(records.at(r).at(c)));
    return {};
}

TableFile readTableBytes(const QByteArray &bytes, const std::atomic_bool *cancel)
{
    TableFile table;
    // Bytes in memory have no file size to check beforehand, so they are measured here.
    if (bytes.size() > TableLimits::FileBytes) {
        table.error = tooLarge(bytes.size());
        return table;
    }
    if (isZip(bytes))
        table = readXlsx(bytes, cancel);
    else
        table = readText(bytes, cancel);
    refuseNul(table);
    return table;
}

TableFile readTableFile(const QString &path, const std::atomic_bool *cancel)
{
    TableFile table;
    const QFileInfo info(path);
    // False for a missing path and for a folder alike.
    if (!info.isFile()) {
        table.error = QStringLiteral("找不到文件：%1").arg(path);
        return table;
    }
    // Refused before a byte is read.
    if (info.size() > TableLimits::FileBytes) {
        table.error = tooLarge(info.size());
        return table;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("无法读取文件：%1").arg(path);
        return table;
    }
    // The file may have grown since it was looked at.
    const QByteArray bytes = file.read(TableLimits::FileBytes + 1);
    if (isCompoundDocument(bytes)) {
        // The .xls reader takes the path and reads the file itself; the bytes read here serve only
        // to recognise the signature.
        table = readXls(path, cancel);
        refuseNul(table);
        return table;
    }
    return readTableBytes(bytes, cancel);
}

} // namespace lanqi
