#pragma once
// Product tables as sellers have them: comma- or tab-separated text (UTF-8
// with or without a byte-order mark, GBK/GB18030, UTF-16 with a byte-order
// mark), Excel workbooks (.xlsx, and the older .xls), and the seller
// assistant's export (UTF-16, tab-separated, a "version 1.00" line, a row of
// English column names, then a row of Chinese ones).
//
// Every format is read within the same limits, checked while reading, so a
// hostile file is refused in bounded time and memory before anything is
// generated from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

namespace lanqi {

struct TableLimits {
    static constexpr qint64 FileBytes = 20 * 1024 * 1024; // the file on disk
    static constexpr int Rows = 10000;                    // lines of the table, names and blank lines included
    static constexpr int Columns = 200;
    static constexpr int CellChars = 65536;
    // What a workbook may unpack to, all the parts read together.
    static constexpr qint64 UnpackedBytes = 100 * 1024 * 1024;
};

// The limits in the words the dialog and the README use.
QString tableLimitsText();

enum class TableFormat { Text, Xlsx, Xls, SellerAssistant };

struct TableFile {
    TableFormat format = TableFormat::Text;
    QList<QStringList> records; // the column names first
    QStringList otherNames;     // the seller assistant's English names, column by column
    int namesLine = 1;          // the line of the table that holds the names
    QString error;              // nothing can be read from the file; the message says why
    bool cancelled = false;
    bool ok() const { return error.isEmpty(); }
};

// Reads the file, telling the format by its first bytes. cancel, when set
// from another thread, stops the read soon after.
TableFile readTableFile(const QString &path, const std::atomic_bool *cancel = nullptr);

// The same for bytes in memory (a text table or an .xlsx; an .xls is read
// from a file).
TableFile readTableBytes(const QByteArray &bytes, const std::atomic_bool *cancel = nullptr);

// A text table's text: by its byte-order mark (UTF-8, UTF-16 LE or BE), else
// UTF-8 when the bytes are valid UTF-8, else GB18030.
QString decodeTableText(const QByteArray &bytes);

// The records of the seller assistant's export when the text is one: the
// version line and the English names are taken off.
bool takeSellerAssistantHeader(TableFile &table);

// The first cell holding a NUL, refused with a message that shows it: a
// spreadsheet never writes one, so it means a file read in the wrong
// encoding or damaged.
QString findNul(const QList<QStringList> &records, int firstLine);

} // namespace lanqi
