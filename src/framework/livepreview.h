#pragma once
// Live preview: a preview that is showing follows the form while the user
// types. Once typing pauses the page is made again, exactly as "预览效果" makes
// it, and loaded into the browser that shows it, at the same scroll position;
// nothing is asked, told or focused on the way. The page (ModulePage) decides
// when; this unit holds the switch and the loading.
#include "core/settings.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QWebEngineView;

namespace lanqi {

namespace keys {
// "实时预览": "true" (default) lets a showing preview follow typing; "false"
// leaves it to "预览效果".
inline constexpr SettingKey LivePreview{"preview/live", u"true"};
} // namespace keys

bool livePreviewOn();
void setLivePreviewOn(bool on);

// How long typing must pause before the preview follows it.
inline constexpr int LivePreviewPauseMs = 300;
// The longest a browser keeps showing the old page while the new one is
// written over it and loads.
inline constexpr int LiveFreezeMs = 1000;

// The switch "实时预览" for a page: a check box that shows the setting, stores
// it when clicked and follows it when another page's switch changes it.
QCheckBox *livePreviewSwitch(QWidget *parent);

// Shows a new page in a browser that already shows a page, keeping its scroll
// position. loadKeepingScroll loads a page written to a local file and
// scrolls it back by script once loaded; swapKeepingScroll writes the page
// over the document shown (its scripts run again, its timers stop), puts the
// position back as the page grows and keeps the old page on screen until the
// new one is drawn. `done` runs once, in `context`, when
// the page is in (true) or did not load (false); a later call for the same
// browser replaces one that has not finished, whose `done` then never runs.
void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                       const std::function<void(bool)> &done);
void swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                       const std::function<void(bool)> &done);
// Forgets a live refresh of the browser still on its way (its `done` never
// runs) and lets the browser show what it has.
void endLiveRefresh(QWebEngineView *view);

} // namespace lanqi
