#pragma once
// Every outside address and every secret is a setting with a built-in default,
// kept in an INI file (--settings FILE picks another one).
#include <QString>
#include <QVariant>

namespace lanqi {

class Settings {
public:
    static void setFile(const QString &path);
    static QString file();
    // The configured value, or the built-in default registered for the key.
    static QString text(const QString &key);
    static void setText(const QString &key, const QString &value);
    static QString builtInDefault(const QString &key);
};

namespace keys {
// Host of the shop-page scripts and styles that the preview page loads.
inline constexpr const char *AssetHost = "preview/assetHost";
// The maker's news page framed on the home tab.
inline constexpr const char *NewsPage = "web/newsPage";
// Built-in sample pictures offered by "保存素材" and the material download.
inline constexpr const char *Top9LeftArrow = "samples/top9LeftArrow";
inline constexpr const char *Top9RightArrow = "samples/top9RightArrow";
inline constexpr const char *Top9Cart = "samples/top9Cart";
// The size chart's material pack, the maker's material page and the tutorial
// site's search page that "更多素材" opens beside it.
inline constexpr const char *MaterialPack = "web/materialPack";
inline constexpr const char *MaterialPage = "web/materialPage";
inline constexpr const char *TutorialSearch = "web/tutorialSearch";
} // namespace keys

} // namespace lanqi
