#pragma once
// A shell of the bare minimum for pages tested without the main window: a
// window to disable, a work box, and the render signal box the render service
// watches. It remembers the last export folder it was told.
#include "framework/renderservice.h"
#include "framework/shell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace lanqi::test {

class RenderShell : public Shell {
public:
    RenderShell()
    {
        signal.setText(QString::fromUtf16(RenderSignalDefault));
        renderService().setSignalBox(&signal);
    }
    QWidget window;
    QPlainTextEdit work;
    QLineEdit signal;
    QString exportPath;
    QWidget *mainWindow() override { return &window; }
    QPlainTextEdit *workBox() override { return &work; }
    void armCleanupTimer() override { }
    void setImportPath(const QString &) override { }
    void setExportPath(const QString &path) override { exportPath = path; }
};

} // namespace lanqi::test
