#include "core/settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace lanqi {

namespace {
QString g_file;
} // namespace

void Settings::setFile(const QString &path) { g_file = path; }

QString Settings::file()
{
    if (!g_file.isEmpty())
        return g_file;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/lanqi/lanqi.ini");
}

QString Settings::text(const SettingKey &key)
{
    QSettings s(file(), QSettings::IniFormat);
    return s.value(key.key(), key.builtInDefault()).toString();
}

void Settings::setText(const SettingKey &key, const QString &value)
{
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(key.key(), value);
}

} // namespace lanqi
