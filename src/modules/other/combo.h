#pragma once
// 套餐搭配 青色玫红: two products offered as a bundle over a background picture.
#include "core/settings.h"

namespace lanqi {

namespace keys {
// The block's built-in background picture: the material box's start text and
// what "另保存" offers to save, so the user can keep a copy of their own.
inline constexpr SettingKey ComboMaterial{"samples/comboMaterial", u"https://img.lanqi-soft.com/sample/750x330/72.jpg"};
} // namespace keys

} // namespace lanqi
