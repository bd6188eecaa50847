/*
 * Keeps each module's list under "recentFiles/" plus the module id in the state file. Adding reads
 * the list, edits it and writes it back.
 */
#include "core/recentfiles.h"

#include "core/settings.h"

#include <QDir>
#include <QFileInfo>

namespace lanqi {

namespace {
QString keyFor(const QString &moduleId) { return QStringLiteral("recentFiles/") + moduleId; }
} // namespace

QStringList recentFiles(const QString &moduleId) { return State::list(keyFor(moduleId)); }

void addRecentFile(const QString &moduleId, const QString &path)
{
    // The path is made absolute and cleaned, so two spellings of one file count as the same entry.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList list = recentFiles(moduleId);
    list.removeAll(clean);
    list.prepend(clean);
    while (list.size() > MaxRecentFiles)
        list.removeLast();
    State::setList(keyFor(moduleId), list);
}

} // namespace lanqi
