// The older Excel workbooks (.xls) through libfreexl, which reads the first
// sheet's cells as numbers, texts and dates.
#include "core/workbook.h"

#include "core/quoting.h"

#include <QFile>
#include <freexl.h>

namespace lanqi {

namespace {

class Workbook {
public:
    explicit Workbook(const QString &path) { m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    bool isOpen() const { return m_status == FREEXL_OK && m_handle; }
    int status() const { return m_status; }
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
    int m_status = FREEXL_OK;
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberAsShown(cell.value.double_value, QString());
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: return {};
    }
}

} // namespace

TableFile readXls(const QString &path, const std::atomic_bool *cancel)
{
    TableFile table;
    table.format = TableFormat::Xls;
    Workbook book(path);
    if (!book.isOpen()) {
        table.error = QStringLiteral("无法读取 Excel 工作簿（.xls）：文件已损坏或格式不受支持（错误码 %1）。"
                                     "请在表格软件里另存为 .xlsx 或 CSV 再试。")
                          .arg(book.status());
        return table;
    }
    unsigned int value = 0;
    if (freexl_get_info(book.handle(), FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value != FREEXL_BIFF_PLAIN) {
        table.error = QStringLiteral("这个 Excel 工作簿有密码保护，无法读取。");
        return table;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK) {
        table.error = QStringLiteral("无法读取 Excel 工作簿（.xls）的第一张工作表。");
        return table;
    }
    if (rows > unsigned(TableLimits::Rows)) {
        table.error = QStringLiteral("表格超过 %1 行。").arg(TableLimits::Rows);
        return table;
    }
    if (columns > TableLimits::Columns) {
        table.error = QStringLiteral("表格超过 %1 列。").arg(TableLimits::Columns);
        return table;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        if (cancel && cancel->load()) {
            table.cancelled = true;
            table.error = QStringLiteral("已取消。");
            table.records.clear();
            return table;
        }
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle(), r, c, &cell) != FREEXL_OK) {
                table.error = QStringLiteral("无法读取 Excel 工作簿第 %1 行第 %2 列的单元格：文件已损坏。")
                                  .arg(r + 1)
                                  .arg(c + 1);
                table.records.clear();
                return table;
            }
            const QString text = cellText(cell);
            if (text.size() > TableLimits::CellChars) {
                table.error = QStringLiteral("第 %1 行第 %2 列的单元格超过 %3 个字：%4")
                                  .arg(QString::number(r + 1), QString::number(c + 1),
                                       QString::number(TableLimits::CellChars), quoteValue(text));
                table.records.clear();
                return table;
            }
            cells << text;
        }
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        table.records << cells;
    }
    while (!table.records.isEmpty() && table.records.last().isEmpty())
        table.records.removeLast();
    return table;
}

} // namespace lanqi
