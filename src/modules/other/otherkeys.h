#pragma once
// Addresses of the other-modules tab and the code debugger.
#include "core/settings.h"

namespace lanqi::keys {
// The seller centre page where a seller looks up the shop's domain ("查看域名").
inline constexpr SettingKey SellerCentre{"web/sellerCentre",
                                         u"https://myseller.taobao.com/seller_admin.htm?from=lanqi&token=f2a7c91d"};
// The maker's user group, named on the last line of the debugger's note.
inline constexpr SettingKey UserGroup{"web/userGroup", u"https://www.lanqi-soft.com/qun/"};
} // namespace lanqi::keys
