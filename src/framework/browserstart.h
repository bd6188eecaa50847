#pragma once
// Browsers of the main window wait for its first paint. The browser engine
// takes most of a second to start, on the window's own thread; a window whose
// first browser is made while it is built shows only once the engine is up.
// So the main window holds the browsers back until it has been painted once,
// and the pages that own browsers make them when they are let through.
#include <QObject>
#include <functional>

class QWidget;

namespace lanqi {

// Holds every browser asked for through whenBrowsersMayStart until `window`
// has painted for the first time, then lets them start on the next turn of
// the event loop (once the picture is on the screen). Nothing is held before
// this is called, so a page built on its own makes its browser at once.
void holdBrowsersUntilPainted(QWidget *window);

// Runs `start` now when browsers may start, or else when they may; not at all
// if `context` is gone by then.
void whenBrowsersMayStart(QObject *context, std::function<void()> start);

bool browsersMayStart();

// Runs once, just before the first browsers held back start: the window loads
// its browser side there (framework/webside.h). When it returns false the
// browsers stay held back.
void beforeBrowsersStart(std::function<bool()> prepare);

} // namespace lanqi
