#pragma once
#include <QStringList>

namespace lanqi::cli {

// render ID [FILE] -o OUT.jpg [--quality N]
int runRender(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality);

// Before the application starts: without a display the browser draws into memory.
void chooseHeadlessPlatform();

} // namespace lanqi::cli
