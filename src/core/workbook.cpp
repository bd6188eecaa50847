/*
 * Reads the first sheet of an .xlsx workbook, given as bytes, into rows of cell texts. libzip is
 * obtained at run time through zipApi, and the package is opened from memory. The workbook's
 * relationships name the sheet, shared-strings and styles parts. The strings and the per-style
 * format codes are read first, because cells refer to both by index; the sheet is then walked cell
 * by cell. All reads from one Package draw on a single unpacked-size budget, and any part holding
 * a DTD is refused. On any error the records are cleared and only the message is returned.
 */
#include "core/workbook.h"

#include "core/late_library.h"
#include "core/quoting.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <zip.h>

namespace lanqi {

namespace {

// Matched against the attribute's namespace URI rather than a prefix, so the r:id of a <sheet> is
// found whatever prefix the workbook binds to it.
const QString RelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Megabytes with one decimal for messages: 1572864 bytes gives "1.5".
QString mb(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); }

// libzip's functions used here; the library is opened with the first workbook.
#define ZIP_FUNCTIONS(F)                                                                                               \
    F(zip_error_init, error_init)                                                                                      \
    F(zip_source_buffer_create, source_buffer_create)                                                                  \
    F(zip_open_from_source, open_from_source)                                                                          \
    F(zip_source_free, source_free)                                                                                    \
    F(zip_error_fini, error_fini)                                                                                      \
    F(zip_discard, discard)                                                                                            \
    F(zip_stat_init, stat_init)                                                                                        \
    F(zip_stat_index, stat_index)                                                                                      \
    F(zip_fopen_index, fopen_index)                                                                                    \
    F(zip_fclose, fclose)                                                                                              \
    F(zip_fread, fread)                                                                                                \
    F(zip_name_locate, name_locate)
// The members of ZipApi carry the second names of the list above, as the calls through m_z show.
// zipApi returns null with a reason when the library cannot be had, and readXlsx reports that
// reason.
LANQI_LATE_API(ZipApi, zipApi, LANQI_LIBZIP, ZIP_FUNCTIONS)

// The parts of an .xlsx, read one by one, never more than the budget in all:
// a part that claims to unpack past it is refused before it is read, and one
// that lies about its size is stopped when the budget runs out.
class Package {
public:
    // The source reads straight from the QByteArray, and freep 0 keeps libzip from freeing that
    // memory. The bytes must stay alive and unchanged while the Package exists.
    Package(const QByteArray &bytes, const ZipApi &z)
        : m_z(z)
    {
        zip_error_t error;
        m_z.error_init(&error);
        zip_source_t *source = m_z.source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            // Only a successful open takes the source over; after a failed open the source is
            // still ours and is freed here.
            m_zip = m_z.open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip)
                m_z.source_free(source);
        }
        // The error struct is released on every path, since neither result needs it after the
        // constructor.
        m_z.error_fini(&error);
    }
    ~Package()
    {
        // The archive is opened read-only, so discarding it only closes it.
        if (m_zip)
            m_z.discard(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString &name) const { return locate(name) >= 0; }

    // The part's bytes; nullopt with *error set when it cannot be read.
    std::optional<QByteArray> read(const QString &name, const std::atomic_bool *cancel, QString *error)
    {
        // A missing part is reported as an incomplete workbook and reads nothing.
        const zip_int64_t index = locate(name);
        if (index < 0) {
            *error = QStringLiteral("表格文件里缺少“%1”，不是完整的 Excel 工作簿。").arg(name);
            return std::nullopt;
        }
        zip_stat_t stat;
        m_z.stat_init(&stat);
        // A size the archive declares above the remaining budget is refused before any byte is
        // unpacked. When the size is unknown, the budget check inside the loop still bounds what
        // is read.
        if (m_z.stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size > zip_uint64_t(m_budget)) {
            *error = tooLarge(name, qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62)));
            return std::nullopt;
        }
        zip_file_t *file = m_z.fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) {
            *error = damaged(name);
            return std::nullopt;
        }
        QByteArray bytes;
        // Unpacked in 64 KiB steps, which lets a cancel be seen between steps; the file is closed
        // on every exit.
        char buffer[1 << 16];
        for (;;) {
            if (cancel && cancel->load()) {
                m_z.fclose(file);
                *error = QStringLiteral("已取消。");
                return std::nullopt;
            }
            const zip_int64_t got = m_z.fread(file, buffer, sizeof buffer);
            if (got < 0) {
                m_z.fclose(file);
                *error = damaged(name);
                return std::nullopt;
            }
            if (got == 0)
                break;
            // The check uses the bytes actually unpacked, so a part that understates its size is
            // stopped as soon as it passes the budget. With 100 MB left, a part that keeps
            // unpacking fails at its first step beyond 100 MB.
            if (bytes.size() + got > m_budget) {
                m_z.fclose(file);
                *error = tooLarge(name, bytes.size() + got);
                return std::nullopt;
            }
            bytes.append(buffer, qsizetype(got));
        }
        m_z.fclose(file);
        // Only a part read in full is charged, and later parts get what remains: with 100 MB to
        // begin with and 30 MB read here, the next part may unpack 70 MB.
        m_budget -= bytes.size();
        return bytes;
    }

private:
    zip_int64_t locate(const QString &name) const
    {
        const QByteArray utf8 = name.toUtf8();
        // An exact name is tried first, then a match ignoring case, so a part whose stored name
        // differs only in case is still found.
        zip_int64_t index = m_z.name_locate(m_zip, utf8.constData(), 0);
        if (index < 0)
            index = m_z.name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
        return index;
    }
    static QString damaged(const QString &name)
    {
        return QStringLiteral("表格文件里的“%1”无法解压：文件已损坏或加了密码。").arg(name);
    }
    static QString tooLarge(const QString &name, qint64 size)
    {
        return QStringLiteral("表格文件里的“%1”解压后超过 %2 MB（至少 %3 MB），不像是商品表格，没有读取。")
            .arg(name, QString::number(TableLimits::UnpackedBytes / (1024 * 1024)), mb(size));
    }

    const ZipApi &m_z;
    zip_t *m_zip = nullptr;
    // One budget for the whole package, spent across every read() call.
    qint64 m_budget = TableLimits::UnpackedBytes;
};

// A reader that refuses a document type declaration: entity declarations
// are the road of the "billion laughs" and of external entities, and no
// workbook needs one.
class Xml : public QXmlStreamReader {
public:
    Xml(const QByteArray &bytes, const QString &part)
        : QXmlStreamReader(bytes)
        , m_part(part)
    { }
    // Returns false at the end of the document as well as on a DTD or an XML error. Callers tell
    // the two apart by whether *error is still empty, so *error must start empty.
    bool next(QString *error)
    {
        readNext();
        if (tokenType() == DTD) {
            *error = QStringLiteral("表格文件里的“%1”含有实体声明（DTD），为安全起见没有读取。").arg(m_part);
            return false;
        }
        if (hasError()) {
            *error = QStringLiteral("表格文件里的“%1”不是有效的 XML：%2（第 %3 行）")
                         .arg(m_part, errorString(), QString::number(lineNumber()));
            return false;
        }
        return !atEnd();
    }
    // Compares the local name only, ignoring the namespace.
    bool at(const char *name) const { return isStartElement() && name16(name) == QXmlStreamReader::name(); }
    bool leaving(const char *name) const { return isEndElement() && name16(name) == QXmlStreamReader::name(); }
    QString attribute(const char *name) const { return attributes().value(QLatin1String(name)).toString(); }

private:
    static QString name16(const char *name) { return QString::fromLatin1(name); }
    QString m_part;
};

// "xl/" + a target of the workbook's relationships, which may also be
// absolute within the package.
QString partPath(const QString &target)
{
    // A leading "/" is absolute within the package. Otherwise the target is relative to xl/, and
    // "./worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    path.replace(QStringLiteral("/./"), QStringLiteral("/"));
    return path;
}

// The usual part names, kept when the workbook or its relationships do not say otherwise.
struct WorkbookEntries {
    QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    QString strings = QStringLiteral("xl/sharedStrings.xml");
    QString styles = QStringLiteral("xl/styles.xml");
};

// The first sheet of the workbook and the shared strings and styles, by the
// workbook's relationships; the usual names where they say nothing.
bool findEntries(Package &zip, const std::atomic_bool *cancel, WorkbookEntries &entries, QString *error)
{
    // Without both parts the defaults stand and this is not an error.
    if (!zip.has(QStringLiteral("xl/workbook.xml")) || !zip.has(QStringLiteral("xl/_rels/workbook.xml.rels")))
        return true;
    QString firstSheet;
    {
        const auto bytes = zip.read(QStringLiteral("xl/workbook.xml"), cancel, error);
        if (!bytes)
            return false;
        Xml xml(*bytes, QStringLiteral("xl/workbook.xml"));
        // Stops at the first <sheet> that carries an id in the relationships namespace; that sheet
        // is the one read.
        while (firstSheet.isEmpty() && xml.next(error))
            if (xml.at("sheet"))
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id") && a.namespaceUri() == RelationshipsNs)
                        firstSheet = a.value().toString();
        // next() also returns false at the end, so only a set error means failure.
        if (!error->isEmpty())
            return false;
    }
    const auto bytes = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), cancel, error);
    if (!bytes)
        return false;
    Xml xml(*bytes, QStringLiteral("xl/_rels/workbook.xml.rels"));
    while (xml.next(error)) {
        if (!xml.at("Relationship"))
            continue;
        const QString type = xml.attribute("Type");
        const QString target = xml.attribute("Target");
        // The first sheet's relationship is matched by Id before its Type is looked at. A later
        // relationship of the same type replaces an earlier one.
        if (!firstSheet.isEmpty() && xml.attribute("Id") == firstSheet)
            entries.sheet = partPath(target);
        else if (type.endsWith(QLatin1String("/sharedStrings")))
            entries.strings = partPath(target);
        else if (type.endsWith(QLatin1String("/styles")))
            entries.styles = partPath(target);
    }
    return error->isEmpty();
}

// The text of an <si> or <is>: its <t> elements, runs included, phonetic
// guides (<rPh>) left out.
bool readRichText(Xml &xml, const char *end, QString &text, QString *error)
{
    // A counter rather than a flag, so text inside any <rPh> is skipped even if the guides nest.
    int phonetic = 0;
    while (xml.next(error)) {
        if (xml.leaving(end))
            return true;
        if (xml.at("rPh"))
            ++phonetic;
        else if (xml.leaving("rPh"))
            --phonetic;
        else if (xml.at("t") && phonetic == 0) {
            // readElementText leaves the reader on </t>, so the loop goes on with the next
            // sibling.
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Reading stops early once the text is too long, and the shortened text is still
            // stored. A cell that uses it fails SheetReader's length check, so an overlong string
            // only matters where it appears.
            if (text.size() > TableLimits::CellChars)
                return true; // the caller refuses it where it is used
        }
    }
    return error->isEmpty();
}

bool readSharedStrings(Package &zip, const QString &part, const std::atomic_bool *cancel, QStringList &strings,
                       QString *error)
{
    if (!zip.has(part))
        return true; // a workbook of numbers alone has none
    const auto bytes = zip.read(part, cancel, error);
    if (!bytes)
        return false;
    Xml xml(*bytes, part);
    while (xml.next(error)) {
        if (!xml.at("si"))
            continue;
        // More strings than the table has cells can never all be used.
        if (strings.size() >= qsizetype(TableLimits::Rows) * TableLimits::Columns) {
            *error = QStringLiteral("表格文件里的共享文字超过 %1 条。")
                         .arg(qsizetype(TableLimits::Rows) * TableLimits::Columns);
            return false;
        }
        QString text;
        if (!readRichText(xml, "si", text, error))
            return false;
        strings << text;
        // The cancel flag is polled once every 1024 strings.
        if (cancel && (strings.size() & 1023) == 0 && cancel->load()) {
            *error = QStringLiteral("已取消。");
            return false;
        }
    }
    return error->isEmpty();
}

// The format code of each cell style, by the style's index.
bool readStyles(Package &zip, const QString &part, const std::atomic_bool *cancel, QStringList &formats, QString *error)
{
    if (!zip.has(part))
        return true;
    const auto bytes = zip.read(part, cancel, error);
    if (!bytes)
        return false;
    QHash<int, QString> custom;
    Xml xml(*bytes, part);
    bool inCellXfs = false;
    while (xml.next(error)) {
        // A custom numFmt counts only if it comes before the <xf> that uses it, as styles.xml
        // orders them. A custom code overrides the built-in code of the same id.
        if (xml.at("numFmt"))
            custom.insert(xml.attribute("numFmtId").toInt(), xml.attribute("formatCode"));
        else if (xml.at("cellXfs"))
            inCellXfs = true;
        else if (xml.leaving("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xml.at("xf")) {
            if (formats.size() >= 65536) {
                *error = QStringLiteral("表格文件里的单元格样式太多。");
                return false;
            }
            const int id = xml.attribute("numFmtId").toInt();
            // The position in formats is the style index that a cell's s attribute gives.
            formats << custom.value(id, builtinNumberFormat(id));
        }
    }
    return error->isEmpty();
}

// "B3" gives column 2 (1-based); 0 when the reference has no letters.
int columnOf(const QString &reference)
{
    // Letters only, upper case: "AA3" gives 1, then 1×26+1 = 27, and stops at "3". A lower-case or
    // digit-first reference gives 0.
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Returning past 2^20 keeps the next step, at most 2^20×26+26, far inside int, while still
        // exceeding TableLimits::Columns.
        if (column > 1 << 20)
            return column; // far past any limit; no overflow
    }
    return column;
}

class SheetReader {
public:
    SheetReader(const QStringList &strings, const QStringList &formats, const std::atomic_bool *cancel)
        : m_strings(strings)
        , m_formats(formats)
        , m_cancel(cancel)
    { }

    // A row or cell without an r attribute takes the one after the previous row or cell. Records
    // grow only when a cell has text: a lone "C5" makes five rows, the fifth being ["", "", text]
    // and the others empty.
    bool read(const QByteArray &bytes, const QString &part, QList<QStringList> &records, QString *error)
    {
        Xml xml(bytes, part);
        int row = 0; // 1-based row of the cells being read
        int column = 0;
        while (xml.next(error)) {
            if (xml.at("row")) {
                const int given = xml.attribute("r").toInt();
                row = given > 0 ? given : row + 1;
                column = 0;
                if (row > TableLimits::Rows) {
                    *error = QStringLiteral("表格超过 %1 行。").arg(TableLimits::Rows);
                    return false;
                }
                // The cancel flag is polled when the row number is a multiple of 256.
                if (m_cancel && (row & 255) == 0 && m_cancel->load()) {
                    *error = QStringLiteral("已取消。");
                    return false;
                }
            } else if (xml.at("c")) {
                // A cell before any <row> counts as row 1.
                if (row == 0)
                    row = 1;
                const int given = columnOf(xml.attribute("r"));
                column = given > 0 ? given : column + 1;
                if (column > TableLimits::Columns) {
                    *error = QStringLiteral("第 %1 行超过 %2 列。").arg(row).arg(TableLimits::Columns);
                    return false;
                }
                QString text;
                if (!readCell(xml, row, column, text, error))
                    return false;
                if (text.size() > TableLimits::CellChars) {
                    *error = QStringLiteral("第 %1 行第 %2 列的单元格超过 %3 个字：%4")
                                 .arg(QString::number(row), QString::number(column),
                                      QString::number(TableLimits::CellChars), quoteValue(text));
                    return false;
                }
                // Empty cells are not stored, so a row ends at its last cell with text.
                if (text.isEmpty())
                    continue;
                while (records.size() < row)
                    records.append(QStringList());
                QStringList &cells = records[row - 1];
                while (cells.size() < column)
                    cells.append(QString());
                cells[column - 1] = text;
            }
        }
        return error->isEmpty();
    }

private:
    bool readCell(Xml &xml, int row, int column, QString &text, QString *error)
    {
        const QString type = xml.attribute("t");
        // A missing s gives style 0.
        const int style = xml.attribute("s").toInt();
        QString value;
        bool inline_ = false;
        while (xml.next(error)) {
            if (xml.leaving("c"))
                break;
            if (xml.at("v"))
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.at("is")) {
                inline_ = true;
                if (!readRichText(xml, "is", text, error))
                    return false;
            }
        }
        if (!error->isEmpty())
            return false;
        // Inline text has already been written into text by readRichText.
        if (inline_ || type == QLatin1String("inlineStr"))
            return true;
        if (type == QLatin1String("s")) {
            if (value.trimmed().isEmpty())
                return true;
            bool ok = false;
            const qlonglong index = value.trimmed().toLongLong(&ok);
            // The index must name a string that was read; otherwise the file is reported as
            // damaged.
            if (!ok || index < 0 || index >= m_strings.size()) {
                *error
                    = QStringLiteral("第 %1 行第 %2 列引用的共享文字 %3 不存在（表格文件里只有 %4 条），文件已损坏。")
                          .arg(QString::number(row), QString::number(column), quoteValue(value),
                               QString::number(m_strings.size()));
                return false;
            }
            text = m_strings.at(index);
            return true;
        }
        if (type == QLatin1String("b")) {
            // Booleans become TRUE or FALSE: only "1" counts as true.
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        }
        // Formula strings, error values and dates are kept exactly as stored.
        if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
            text = value;
            return true;
        }
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        // Any other cell is a number shown through its style's format; formats.value yields an
        // empty code for an unknown style. Text that is not a finite number is kept as written.
        text = ok && std::isfinite(number) ? numberAsShown(number, m_formats.value(style)) : value;
        return true;
    }

    const QStringList &m_strings;
    const QStringList &m_formats;
    const std::atomic_bool *m_cancel;
};

// Trailing rows without a cell are no rows, as blank lines at the end of a
// text table are none.
void dropTrailingBlankRows(QList<QStringList> &records)
{
    // A row holding only empty strings also counts as blank here.
    while (!records.isEmpty()) {
        bool blank = true;
        for (const auto &cell : records.last())
            blank = blank && cell.isEmpty();
        if (!blank)
            break;
        records.removeLast();
    }
}

} // namespace

TableFile readXlsx(const QByteArray &bytes, const std::atomic_bool *cancel)
{
    TableFile table;
    table.format = TableFormat::Xlsx;
    QString why;
    const ZipApi *z = zipApi(&why);
    if (!z) {
        table.error = QStringLiteral("无法读取 .xlsx 工作簿：找不到所需的 libzip 库（%1）。").arg(why);
        return table;
    }
    Package zip(bytes, *z);
    if (!zip.isOpen()) {
        table.error = QStringLiteral("表格文件像是 .xlsx 工作簿，但无法打开：文件已损坏。");
        return table;
    }
    QString error;
    WorkbookEntries entries;
    QStringList strings;
    QStringList formats;
    // Each step runs only if the one before succeeded, and the first failure leaves its message in
    // error.
    if (findEntries(zip, cancel, entries, &error) && readSharedStrings(zip, entries.strings, cancel, strings, &error)
        && readStyles(zip, entries.styles, cancel, formats, &error)) {
        if (const auto sheet = zip.read(entries.sheet, cancel, &error))
            SheetReader(strings, formats, cancel).read(*sheet, entries.sheet, table.records, &error);
    }
    // Cancellation is recorded even when reading ended without an error.
    table.cancelled = cancel && cancel->load();
    // No partial table is returned: any error leaves the records empty.
    if (!error.isEmpty()) {
        table.records.clear();
        table.error = error;
        return table;
    }
    dropTrailingBlankRows(table.records);
    return table;
}

} // namespace lanqi
