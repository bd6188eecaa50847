#pragma once
// The addresses the home page opens. Every one is a setting, so a moved page
// needs no new build.
#include "core/settings.h"

namespace lanqi::keys {

// The online tools shown in the program's own windows.
inline constexpr SettingKey ToolParcelTracking{"home/parcelTracking", u"https://www.lanqi-soft.com/tools/kuaidi.htm"};
inline constexpr SettingKey ToolCalculator{"home/calculator", u"https://www.lanqi-soft.com/tools/calculator.swf"};
inline constexpr SettingKey ToolPsOnline{"home/psOnline", u"https://www.lanqi-soft.com/tools/ps/"};
inline constexpr SettingKey ToolPhotoEditor{"home/photoEditor", u"https://www.lanqi-soft.com/tools/xiuxiu/main.htm"};
inline constexpr SettingKey ToolBatchPictures{"home/batchPictures", u"https://www.lanqi-soft.com/tools/batch.htm"};
inline constexpr SettingKey ToolCollage{"home/collage", u"https://www.lanqi-soft.com/tools/xiuxiu/puzzle.htm"};
inline constexpr SettingKey ToolRetouch{"home/retouch", u"https://www.lanqi-soft.com/tools/xiuxiu/meirong.htm"};
inline constexpr SettingKey ToolAvatar{"home/avatar", u"https://www.lanqi-soft.com/tools/avatar.htm"};

// The picture upload service: its upload page and the account the page signs
// in with. The password is a secret: it is written only into the upload page,
// which the clean-up timer removes a few seconds later.
inline constexpr SettingKey UploadService{"upload/service", u"https://pic.lanqi-soft.com/upload/freep.asp"};
inline constexpr SettingKey UploadUser{"upload/user", u"lanqi"};
inline constexpr SettingKey UploadPassword{"upload/password", u""};
inline constexpr SettingKey UploadClassId{"upload/classId", u"0"};

// The tutorial site, the tracking value its links carry, and its home page.
inline constexpr SettingKey TutorialSite{"home/tutorialSite", u"https://daxue.taobao.com"};
inline constexpr SettingKey TutorialSpm{"home/tutorialSpm", u"a1z0q.7186701.0.0"};
inline constexpr SettingKey TutorialHome{"home/tutorialHome", u"https://daxue.taobao.com/"};

// The maker's shop and user group.
inline constexpr SettingKey ShopPage{"home/shopPage", u"https://lanqi-soft.taobao.com/"};
inline constexpr SettingKey UserGroupNumber{"home/userGroupNumber", u"186503972"};
inline constexpr SettingKey UserGroupJoinPage{"home/userGroupJoinPage", u"https://www.lanqi-soft.com/qun.htm"};

} // namespace lanqi::keys
