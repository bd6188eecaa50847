#pragma once
// How the browser engine starts. Chromium reads its switches once, when the
// first browser or profile is made, and Qt settles how it draws when the
// application object is made; so each program calls prepareBrowserEngine
// first thing in main(), before its QApplication.
#include <QByteArray>

namespace lanqi {

enum class EngineUse {
    Window, // the program: browsers the user looks at
    Render, // lanqi-cli: local pages drawn into pictures, nothing on the screen
    Worker, // as Render, in one of a batch's worker processes sharing the cores
};

// For Render and Worker, a machine without a display draws offscreen.
void prepareBrowserEngine(EngineUse use);

// The Chromium switches the use adds to any the user set in
// QTWEBENGINE_CHROMIUM_FLAGS (the user's come last and win).
QByteArray engineSwitches(EngineUse use);

} // namespace lanqi
