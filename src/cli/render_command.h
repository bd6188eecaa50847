#pragma once
#include <QStringList>

namespace lanqi::cli {

// render ID [FILE] -o OUT.jpg [--quality N]
int runRender(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality);

// Before the application of a command that renders is made: the browser
// engine set up for pictures, drawing into memory when there is no display.
void prepareRenderApplication();

} // namespace lanqi::cli
