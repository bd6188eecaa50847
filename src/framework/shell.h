#pragma once
// What a module page needs from the main window it lives in.
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace lanqi {

class Shell {
public:
    virtual ~Shell() = default;
    virtual QWidget *mainWindow() = 0;
    // The shared work box that holds the text between substitution steps.
    virtual QPlainTextEdit *workBox() = 0;
    // Starts the scratch-file clean-up; a running countdown is left as it is.
    virtual void armCleanupTimer() = 0;
    virtual void setImportPath(const QString &path) = 0; // 路径
    virtual void setExportPath(const QString &path) = 0; // 路径1
    // The folder of the file last opened or saved (路径 or 路径1, whichever
    // changed last); file dialogs open there. Empty: none yet.
    virtual QString lastFolder() { return {}; }
};

Shell *shell(); // may be null (a page on its own, in a test)
void setShell(Shell *s);

// Disables the main window while a dialog of an action is open and enables it
// again on every way out of the action.
class MainWindowLock {
public:
    MainWindowLock();
    ~MainWindowLock();
    MainWindowLock(const MainWindowLock &) = delete;
    MainWindowLock &operator=(const MainWindowLock &) = delete;
};

} // namespace lanqi
