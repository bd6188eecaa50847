// The older Excel workbooks (.xls) through libfreexl, which reads the first
// sheet's cells as numbers, texts and dates.
#include "core/workbook.h"

#include "core/late_library.h"
#include "core/quoting.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <freexl.h>

namespace lanqi {

namespace {

// libfreexl 1.0.6 trusts a string length written in the file and has iconv
// read up to 128 KB from a buffer on its own stack, so the read runs up into
// the frames of its callers (found by fuzzing; the library is the system's).
// Every call into it goes through here, below a pad larger than any such
// read: what a hostile file makes it read is this pad, never memory beyond
// the stack's end, and it comes out as garbled text at worst.
template <typename Call> [[gnu::noinline]] int padded(Call call)
{
    volatile char pad[256 * 1024];
    pad[0] = 0;
    const int result = call();
    pad[sizeof pad - 1] = 0; // the pad stays in the frame until the call is over
    return result;
}

// libfreexl's functions used here; the library is opened with the first .xls.
#define FREEXL_FUNCTIONS(F)                                                                                            \
    F(freexl_open, open)                                                                                               \
    F(freexl_close, close)                                                                                             \
    F(freexl_get_info, get_info)                                                                                       \
    F(freexl_select_active_worksheet, select_active_worksheet)                                                         \
    F(freexl_worksheet_dimensions, worksheet_dimensions)                                                               \
    F(freexl_get_cell_value, get_cell_value)
LANQI_LATE_API(FreexlApi, freexlApi, LANQI_LIBFREEXL, FREEXL_FUNCTIONS)

class Workbook {
public:
    Workbook(const QString &path, const FreexlApi &x)
        : m_x(x)
    {
        const QByteArray name = QFile::encodeName(path);
        m_status = padded([&] { return x.open(name.constData(), &m_handle); });
    }
    ~Workbook()
    {
        if (m_handle)
            m_x.close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    bool isOpen() const { return m_status == FREEXL_OK && m_handle; }
    int status() const { return m_status; }
    const void *handle() const { return m_handle; }

private:
    const FreexlApi &m_x;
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

QString &helperProgram()
{
    static QString program;
    return program;
}

const char *const HelperOption = "--read-xls";

// The helper's answer: the records and the error, as QDataStream writes them.
QByteArray serialised(const TableFile &table)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << table.records << table.error;
    return bytes;
}

} // namespace

void useXlsHelper(const QString &program) { helperProgram() = program; }

int xlsHelperMain(int argc, char *argv[])
{
    if (argc != 3 || std::strcmp(argv[1], HelperOption) != 0)
        return -1;
    const QByteArray bytes = serialised(readXlsInProcess(QFile::decodeName(argv[2])));
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}

TableFile readXls(const QString &path, const std::atomic_bool *cancel)
{
    if (helperProgram().isEmpty())
        return readXlsInProcess(path, cancel);
    TableFile table;
    table.format = TableFormat::Xls;
    const QString cannot = QStringLiteral("无法读取 Excel 工作簿（.xls）：文件已损坏或格式不受支持。"
                                          "请在表格软件里另存为 .xlsx 或 CSV 再试。");
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setStandardErrorFile(QProcess::nullDevice());
    // The program itself, wherever it was started from.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : helperProgram();
    helper.start(program, {QString::fromLatin1(HelperOption), path});
    if (!helper.waitForStarted(10000)) {
        table.error = cannot;
        return table;
    }
    // A table within the limits is far smaller than this; a reader that
    // writes more, or takes longer, is stopped.
    constexpr qint64 MaxAnswer = 256 * 1024 * 1024;
    constexpr qint64 MaxMs = 60000;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (helper.state() != QProcess::NotRunning) {
        helper.waitForFinished(100);
        answer += helper.readAllStandardOutput();
        if ((cancel && cancel->load()) || answer.size() > MaxAnswer || clock.elapsed() > MaxMs) {
            helper.kill();
            helper.waitForFinished();
            table.cancelled = cancel && cancel->load();
            table.error = table.cancelled ? QStringLiteral("已取消。") : cannot;
            return table;
        }
    }
    answer += helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        table.error = cannot;
        return table;
    }
    QDataStream in(answer);
    in >> table.records >> table.error;
    if (in.status() != QDataStream::Ok) {
        table.records.clear();
        table.error = cannot;
    }
    if (!table.ok())
        table.records.clear();
    return table;
}

TableFile readXlsInProcess(const QString &path, const std::atomic_bool *cancel)
{
    TableFile table;
    table.format = TableFormat::Xls;
    QString why;
    const FreexlApi *api = freexlApi(&why);
    if (!api) {
        table.error = QStringLiteral("无法读取 Excel 工作簿（.xls）：找不到所需的 libfreexl 库（%1）。").arg(why);
        return table;
    }
    const FreexlApi &x = *api;
    Workbook book(path, x);
    if (!book.isOpen()) {
        table.error = QStringLiteral("无法读取 Excel 工作簿（.xls）：文件已损坏或格式不受支持（错误码 %1）。"
                                     "请在表格软件里另存为 .xlsx 或 CSV 再试。")
                          .arg(book.status());
        return table;
    }
    unsigned int value = 0;
    if (x.get_info(book.handle(), FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value != FREEXL_BIFF_PLAIN) {
        table.error = QStringLiteral("这个 Excel 工作簿有密码保护，无法读取。");
        return table;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (padded([&] { return x.select_active_worksheet(book.handle(), 0); }) != FREEXL_OK
        || x.worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK) {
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
            if (padded([&] { return x.get_cell_value(book.handle(), r, c, &cell); }) != FREEXL_OK) {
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
