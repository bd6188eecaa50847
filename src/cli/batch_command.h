#pragma once
#include <QStringList>

namespace lanqi::cli {

// batch ID TABLE -o DIR [--render] [--quality N]
int runBatch(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality);

} // namespace lanqi::cli
