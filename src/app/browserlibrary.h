#pragma once
// The window's browser side as a library of its own (framework/webside.h):
// loaded once the window has been painted, just before its browsers start.
#include <QString>

namespace lanqi {

// Loads the browser side from `path`, or when that is empty from beside the
// program or the installed program's library folder; false, with *why saying
// what went wrong, when it cannot be loaded.
bool loadBrowserLibrary(QString *why, const QString &path = QString());

// Loads the browser side when the window's browsers are let through; a side
// that cannot be loaded is reported and ends the program.
void loadBrowserLibraryBeforeBrowsers(const QString &path = QString());

} // namespace lanqi
