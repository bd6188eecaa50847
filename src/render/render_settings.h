#pragma once
// Settings of the renderer.
#include "core/settings.h"

namespace lanqi::keys {
// How long a page to be pictured may take to load, in seconds. After that the
// page is taken as it stands and the addresses still loading are named.
inline constexpr SettingKey RenderLoadTimeout{"render/loadTimeoutSeconds", u"20"};
// The most memory one picture may take, in megabytes (4 bytes a pixel). A page
// 752 pixels wide as high as a JPEG can be (65,535) takes 188 MB.
inline constexpr SettingKey RenderMemoryBudget{"render/memoryBudgetMB", u"256"};
} // namespace lanqi::keys
