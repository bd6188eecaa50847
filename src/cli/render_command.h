#pragma once
#include <QStringList>

namespace lanqi::cli {

// render ID [FILE] -o OUT.jpg [--quality N]
int runRender(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality);

} // namespace lanqi::cli
