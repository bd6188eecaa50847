#pragma once
// Settings of the DIY module packages. The key and the marker word are shared
// with every package ever made: change them only together with the packages.
#include "core/settings.h"

namespace lanqi::keys {

// RC4 key of the packages; its GB18030 bytes are the key bytes.
inline constexpr SettingKey DiyPackageKey{"diy/packageKey", u"fjordvek"};
// The word whose presence on some line tells a deciphered package from noise.
// Eight lower-case letters that no template holds by accident.
inline constexpr SettingKey DiyMarkerWord{"diy/markerWord", u"qvzlmkdy"};
// The maker's page that offers more module packages ("模块下载").
inline constexpr SettingKey DiyDownloadPage{"web/diyDownloadPage", u"https://www.lanqi-soft.com/webshow/diy.asp"};

} // namespace lanqi::keys
