#pragma once
// "最近的数据文件": the data files a module imported or exported last, newest
// first, kept per module in the program's own state file so the list
// survives a restart.
#include <QString>
#include <QStringList>

namespace lanqi {

inline constexpr int MaxRecentFiles = 10;

QStringList recentFiles(const QString &moduleId);
// Puts path at the top of the module's list (once), dropping the oldest
// beyond MaxRecentFiles.
void addRecentFile(const QString &moduleId, const QString &path);

} // namespace lanqi
