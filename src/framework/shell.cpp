/*
 * Holds one global Shell pointer, null until setShell. MainWindowLock disables the main window
 * while it lives, when both exist.
 */
#include "framework/shell.h"

#include <QWidget>

namespace lanqi {

namespace {
Shell *g_shell = nullptr;
}

Shell *shell() { return g_shell; }
void setShell(Shell *s) { g_shell = s; }

MainWindowLock::MainWindowLock()
{
    if (g_shell && g_shell->mainWindow())
        g_shell->mainWindow()->setEnabled(false);
}

MainWindowLock::~MainWindowLock()
{
    if (g_shell && g_shell->mainWindow())
        g_shell->mainWindow()->setEnabled(true);
}

} // namespace lanqi
