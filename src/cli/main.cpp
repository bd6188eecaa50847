// lanqi-cli: headless generation, export and rendering over the program's own
// module descriptors and engine.
#include "cli/commands.h"

#include "core/workbook.h"
#include "framework/renderworker.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    // A damaged .xls is read in a process of its own (core/workbook.h).
    if (const int code = lanqi::xlsHelperMain(argc, argv); code >= 0)
        return code;
    lanqi::useXlsHelper(QString::fromLocal8Bit(argv[0]));
    // A batch renders on several cores in processes of the program's own.
    if (const int code = lanqi::renderWorkerMain(argc, argv); code >= 0)
        return code;
    lanqi::useRenderWorker(QString::fromLocal8Bit(argv[0]));
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return lanqi::cli::run(argc, argv, args);
}
