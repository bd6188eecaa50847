// Legacy .xls workbooks through libfreexl, which reads from a file: each
// input is written to one scratch file and read back.
//
// Checked: the limits hold, and an error leaves no records.
#include "core/workbook.h"
#include "limits.h"

#include <QFile>
#include <QTemporaryDir>

using namespace lanqi;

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
    requireWithinLimits(readXls(path));
    return 0;
}
