// Legacy .xls workbooks through libfreexl, which reads from a file: each
// input is written to one scratch file and read in a child process, as the
// programs read it (core/workbook.h): libfreexl does not survive every
// damaged file, and its crashes end only the child.
//
// Checked in the child: the limits hold, and an error leaves no records; a
// broken property ends the child with its own code, which fails the run.
#include "core/workbook.h"
#include "limits.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

using namespace lanqi;

namespace {

constexpr int PropertyBroken = 77;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xls"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const pid_t child = fork();
    if (child == 0) {
        const TableFile table = readXlsInProcess(path);
        const bool ok = table.records.size() <= TableLimits::Rows && (table.ok() || table.records.isEmpty());
        bool cells = true;
        for (const QStringList &record : table.records) {
            cells = cells && record.size() <= TableLimits::Columns;
            for (const QString &cell : record)
                cells = cells && cell.size() <= TableLimits::CellChars;
        }
        _exit(ok && cells && table.error.size() < 600 ? 0 : PropertyBroken);
    }
    int status = 0;
    waitpid(child, &status, 0);
    FUZZ_REQUIRE(!(WIFEXITED(status) && WEXITSTATUS(status) == PropertyBroken));
    return 0;
}
