/*
 * Works out the folder the program writes its own files into. A folder set with setOverride always
 * wins. Otherwise ensure picks the first writable folder of the platform default and the fallback,
 * and caches it in g_resolved. Until ensure succeeds, path() returns the platform default.
 * setOverride clears that cached choice, so ensure must be run again after it.
 */
#include "core/workfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace lanqi {

namespace {
QString g_override;
QString g_resolved;

// Creates the folder, then opens a temporary probe file in it. QTemporaryFile deletes the probe
// when it goes out of scope, so a passing check leaves nothing behind.
bool writable(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}
} // namespace

void WorkFolder::setOverride(const QString &dir)
{
    g_override = dir;
    g_resolved.clear();
}

QString WorkFolder::platformDefault()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Program Files/VELMORAX");
#else
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/VELMORAX");
#endif
}

QString WorkFolder::platformFallback()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/VELMORAX");
#else
    return platformDefault();
#endif
}

QString WorkFolder::path()
{
    if (!g_override.isEmpty())
        return QDir::cleanPath(g_override);
    if (!g_resolved.isEmpty())
        return g_resolved;
    return platformDefault();
}

QString WorkFolder::file(const QString &name) { return path() + u'/' + name; }

bool WorkFolder::ensure(QString *tried)
{
    if (!g_override.isEmpty()) {
        if (tried)
            *tried = QDir::toNativeSeparators(path());
        return writable(path());
    }
    // Outside Windows the fallback is the default itself, so the same folder is tried twice.
    for (const QString &candidate : {platformDefault(), platformFallback()}) {
        if (writable(candidate)) {
            g_resolved = candidate;
            return true;
        }
    }
    if (tried)
        *tried = QDir::toNativeSeparators(platformFallback());
    return false;
}

} // namespace lanqi
