#pragma once
// The shop runtime: what a shop page fetches from the platform's asset host
// (the base and layout stylesheets, the script that brings the "J_TWidget"
// slides, carousels, tabs and pop-ups to life) served by the program itself,
// together with the sample pictures of fresh forms. Pages keep their
// addresses: a request interceptor sends the asset host's addresses to the
// program's own scheme, whose handler answers from the resources.
//
// Installed per browser profile, so every browser of the program that uses
// the profile (previews, the renderer, any page with its own browser) gets it
// without doing anything.
#include "core/settings.h"

#include "render/sample_pictures.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QWebEngineProfile;

namespace lanqi {

namespace keys {
// "local": styles, widget scripts and the template's own small pictures come
// from the program; "remote": from the asset host, as on the live shop.
// Sample pictures are drawn by the program either way.
inline constexpr SettingKey PreviewAssets{"preview/assets", u"local"};
} // namespace keys

// The browser engine learns of the program's scheme before the application
// object exists; this unit registers it as the program loads. Calling it
// again does nothing.
void registerShopRuntimeScheme();

// Gives every page of the profile the runtime. Replaces any request
// interceptor the profile had; installing twice is harmless.
void installShopRuntime(QWebEngineProfile *profile);

// The profile the program's own browsers share: the default one, with the
// runtime. The browser engine starts on the first call, not before: nothing
// touches a profile until a browser is made.
QWebEngineProfile *shopProfile();

// The http(s) requests that pages of profiles with the runtime sent off this
// machine (loopback addresses are not "off"), oldest first; blocked ones are
// listed too.
QList<QUrl> outsideRequests();
void clearOutsideRequests();
// Tests keep every page off the network with this.
void setOutsideRequestsBlocked(bool blocked);

} // namespace lanqi
