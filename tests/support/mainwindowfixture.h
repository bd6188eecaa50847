#pragma once
// The main window as the widget tests meet it: a private work folder and
// settings, scripted dialogs, the window shown. A test class derives from it
// next to QObject, opens the window in init() and closes it in cleanup().
#include "app/mainwindow.h"
#include "framework/previewwindow.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

namespace lanqi::test {

template <class ScriptedDialogsT = ScriptedDialogs> class MainWindowFixture {
protected:
    // beforeWindow runs once the work folder and the dialogs stand, before the
    // window is built: the place for settings the window reads as it starts.
    void openWindow(const std::function<void()> &beforeWindow = {})
    {
        sandbox = std::make_unique<Sandbox>();
        dialogs = std::make_unique<ScriptedDialogsT>();
        if (beforeWindow)
            beforeWindow();
        window = std::make_unique<MainWindow>();
        window->show();
    }
    // The window first, then the preview windows it opened, then the seams.
    void closeWindow()
    {
        window.reset();
        closePreviewWindows();
        dialogs.reset();
        sandbox.reset();
    }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<ScriptedDialogsT> dialogs;
    std::unique_ptr<MainWindow> window;
};

} // namespace lanqi::test
