#pragma once
// Every outside address and every secret is a setting with a built-in default,
// kept in an INI file (--settings FILE picks another one). A key carries its
// own default, so each part of the program declares its keys where it uses
// them and no central table grows with every feature.
#include <QString>
#include <QStringList>

namespace lanqi {

struct SettingKey {
    const char *name;
    const char16_t *builtIn;
    QString key() const { return QString::fromLatin1(name); }
    QString builtInDefault() const { return QString::fromUtf16(builtIn); }
};

// The user's settings. The program only reads them: the file is the user's,
// with the user's comments, and is written only when a setting is changed on
// purpose (setText). A file it creates is readable by its owner alone, since
// settings may hold passwords.
class Settings {
public:
    static void setFile(const QString &path);
    static QString file();
    // The configured value, or the key's built-in default.
    static QString text(const SettingKey &key);
    static void setText(const SettingKey &key, const QString &value);
    // A switch: "true", "1", "on" or "yes" and "false", "0", "off" or "no", in
    // any case; any other text reads as the key's built-in default.
    static bool isOn(const SettingKey &key);
    static void setOn(const SettingKey &key, bool on);
};

// What the program keeps for itself between runs (the installation's
// identifier, and the like), in a file of its own beside the settings file,
// "lanqi-state.ini" in the same folder, so keeping it never rewrites the
// user's settings. Created readable by its owner alone.
class State {
public:
    static QString file();
    static QString text(const SettingKey &key); // the key's default when unset
    static void setText(const SettingKey &key, const QString &value);
    // A list of texts under a key of the program's own making (one per
    // module, say); empty when unset.
    static QStringList list(const QString &key);
    static void setList(const QString &key, const QStringList &value);
};

namespace keys {
// Host of the shop-page scripts and styles that the preview page loads.
inline constexpr SettingKey AssetHost{"preview/assetHost", u"https://g.alicdn.com"};
// The maker's news page framed on the home tab.
inline constexpr SettingKey NewsPage{"web/newsPage", u"https://www.lanqi-soft.com/news/client.htm"};
// Built-in sample pictures offered by "保存素材" and the material download.
inline constexpr SettingKey Top9LeftArrow{
    "samples/top9LeftArrow", u"https://img.alicdn.com/imgextra/i1/1712385001/TB2lanqiLeftArrow_!!1712385001.png"};
inline constexpr SettingKey Top9RightArrow{
    "samples/top9RightArrow", u"https://img.alicdn.com/imgextra/i2/1712385001/TB2lanqiRightArrow_!!1712385001.png"};
inline constexpr SettingKey Top9Cart{"samples/top9Cart",
                                     u"https://img.alicdn.com/imgextra/i3/1712385001/TB2lanqiCart_!!1712385001.png"};
// The size chart's material pack, the maker's material page and the tutorial
// site's search page that "更多素材" opens beside it.
inline constexpr SettingKey MaterialPack{"web/materialPack",
                                         u"https://www.lanqi-soft.com/web/www1/uplink/20130927204724896.rar"};
inline constexpr SettingKey MaterialPage{"web/materialPage", u"https://www.lanqi-soft.com/webshow/down.asp"};
inline constexpr SettingKey TutorialSearch{
    "web/tutorialSearch",
    u"https://jiaocheng.lanqi-soft.com/search.asp?keyword=%E6%B7%98%E5%AE%9D%E8%A3%85%E4%BF%AE%E7%B4%A0%E6%9D%90"};
} // namespace keys

} // namespace lanqi
