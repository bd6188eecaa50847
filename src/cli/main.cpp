// lanqi-cli: headless generation, export and rendering over the program's own
// module descriptors and engine.
#include "cli/commands.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return lanqi::cli::run(argc, argv, args);
}
