#include "core/settings.h"

#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace lanqi {

namespace {
QString g_file;

const QHash<QString, QString> &defaults()
{
    static const QHash<QString, QString> table = {
        {keys::AssetHost, QStringLiteral("https://g.alicdn.com")},
        {keys::NewsPage, QStringLiteral("https://www.lanqi-soft.com/news/client.htm")},
        {keys::Top9LeftArrow,
         QStringLiteral("https://img.alicdn.com/imgextra/i1/1712385001/TB2lanqiLeftArrow_!!1712385001.png")},
        {keys::Top9RightArrow,
         QStringLiteral("https://img.alicdn.com/imgextra/i2/1712385001/TB2lanqiRightArrow_!!1712385001.png")},
        {keys::Top9Cart,
         QStringLiteral("https://img.alicdn.com/imgextra/i3/1712385001/TB2lanqiCart_!!1712385001.png")},
        {keys::MaterialPack, QStringLiteral("https://www.lanqi-soft.com/web/www1/uplink/20130927204724896.rar")},
        {keys::MaterialPage, QStringLiteral("https://www.lanqi-soft.com/webshow/down.asp")},
        {keys::TutorialSearch,
         QStringLiteral("https://jiaocheng.lanqi-soft.com/search.asp?keyword=%E6%B7%98%E5%AE%9D%E8%A3%85%E4%BF%AE%E7%B4%A0%E6%9D%90")},
    };
    return table;
}
} // namespace

void Settings::setFile(const QString &path) { g_file = path; }

QString Settings::file()
{
    if (!g_file.isEmpty())
        return g_file;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/lanqi/lanqi.ini");
}

QString Settings::builtInDefault(const QString &key) { return defaults().value(key); }

QString Settings::text(const QString &key)
{
    QSettings s(file(), QSettings::IniFormat);
    return s.value(key, builtInDefault(key)).toString();
}

void Settings::setText(const QString &key, const QString &value)
{
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(key, value);
}

} // namespace lanqi
