#pragma once
#include <QStringList>

namespace lanqi::cli {

// Exit codes: 0 done, 1 refused (a data file or a field the module refuses),
// 2 usage errors, unknown modules, missing, unreadable or unwritable files,
// generated code past the size cap.
int run(int argc, char *argv[], const QStringList &args);

QString helpText();

} // namespace lanqi::cli
