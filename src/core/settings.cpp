/*
 * Settings and program state are read and written as INI values through a QSettings object made
 * anew for each call on the file's path. The settings path is the one given to setFile, or else
 * lanqi/lanqi.ini under the generic config location, and the state file is derived from that
 * path's folder. Each write first goes through makePrivate, so a file that did not exist yet
 * starts out empty and owner-only. Switches are parsed from a fixed set of words, and unreadable
 * text falls back to the key's built-in default.
 */
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace lanqi {

namespace {
// Empty until setFile is called; an empty path passed to setFile brings back the default location.
QString g_file;
} // namespace

void Settings::setFile(const QString &path) { g_file = path; }

QString Settings::file()
{
    if (!g_file.isEmpty())
        return g_file;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/lanqi/lanqi.ini");
}

namespace {
QString readIni(const QString &path, const SettingKey &key)
{
    QSettings s(path, QSettings::IniFormat);
    // A missing key yields the built-in default; reading never creates the file.
    return s.value(key.key(), key.builtInDefault()).toString();
}

// The file is made empty and private first when it is not there yet: the
// settings writer replaces a file keeping its permissions, and would
// otherwise create it readable by everyone.
void makePrivate(const QString &path)
{
    // NewOnly makes the open fail if the file appeared in the meantime, so an existing file keeps
    // its permissions; a failed open is ignored and QSettings then creates the file itself.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            f.close();
    }
}

void writeIni(const QString &path, const SettingKey &key, const QString &value)
{
    makePrivate(path);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key.key(), value);
}
} // namespace

QString Settings::text(const SettingKey &key) { return readIni(file(), key); }

void Settings::setText(const SettingKey &key, const QString &value) { writeIni(file(), key, value); }

namespace {
std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"on" || t == u"yes")
        return true;
    if (t == u"false" || t == u"0" || t == u"off" || t == u"no")
        return false;
    return std::nullopt;
}
} // namespace

bool Settings::isOn(const SettingKey &key)
{
    // Stored "maybe" is unreadable, so the default decides: with default "on" the result is true,
    // and with an unreadable default as well the result is false.
    return switchValue(text(key)).value_or(switchValue(key.builtInDefault()).value_or(false));
}

void Settings::setOn(const SettingKey &key, bool on)
{
    setText(key, on ? QStringLiteral("true") : QStringLiteral("false"));
}

// Follows Settings::file(), so a path given to setFile moves the state file too.
QString State::file() { return QFileInfo(Settings::file()).absolutePath() + QStringLiteral("/lanqi-state.ini"); }

QString State::text(const SettingKey &key) { return readIni(file(), key); }

void State::setText(const SettingKey &key, const QString &value) { writeIni(file(), key, value); }

QStringList State::list(const QString &key)
{
    // Reading a list never calls makePrivate, so a read alone never creates the file.
    return QSettings(file(), QSettings::IniFormat).value(key).toStringList();
}

void State::setList(const QString &key, const QStringList &value)
{
    makePrivate(file());
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(key, value);
}

} // namespace lanqi
