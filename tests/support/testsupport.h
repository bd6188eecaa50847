#pragma once
// Shared pieces of the widget tests: scripted dialogs, an offline browser
// profile and a private work folder.
#include "framework/dialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>

class QWebEngineView;

namespace lanqi::test {

// Records every dialog and answers from a script; an unscripted file dialog is
// answered as cancelled, an unscripted question with No.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "question", "open", "save", "folder", "colour", "longtext"
        QString title;
        QString text;
    };
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    std::deque<QString> files; // answers of open, save and folder dialogs
    std::deque<bool> answers;  // answers of questions
    std::deque<std::optional<qint32>> colours;
    // Answers of long-text dialogs (nullopt or unscripted: cancelled). With
    // loadFromFile the dialog's file button is pressed instead, and what it
    // loads is entered.
    std::deque<std::optional<QString>> longTexts;
    bool loadFromFile = false;
    // Run once inside the next file dialog, as something the user does while
    // it is open (closing the window that asked, say).
    std::function<void()> whileFileDialogOpen;
    QList<Shown> shown;
    // Checked when a dialog opens: whether the main window was disabled.
    QList<bool> mainWindowEnabledDuringDialog;

    QStringList messages() const; // texts of message boxes, in order
    void clear() { shown.clear(); }

    void message(const QString &text, const QString &title, Icon icon) override;
    bool question(const QString &text, const QString &title) override;
    QString openFile(const QString &title, const QList<FileFilter> &filters) override;
    QString saveFile(const QString &title, const QList<FileFilter> &filters) override;
    // Recorded as a "save" whose text is the proposed name.
    QString saveFileAs(const QString &title, const QList<FileFilter> &filters, const QString &proposedName) override;
    QString browseFolder(const QString &title) override;
    std::optional<QString> askLongText(const QString &title, const QString &label,
                                       const std::function<std::optional<QString>()> &load) override;
    std::optional<qint32> chooseColour() override;

private:
    QString nextFile(const QString &kind, const QString &title, const QString &text = QString());
};

// Points the work folder and the settings at a fresh temporary folder, the
// asset host and the maker's pages at a closed loopback port, and blocks every
// request of the default browser profile that leaves this machine. The shop
// runtime still answers the asset host and the sample pictures. Page
// thumbnails are kept in the temporary folder too.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString workFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

void blockOutsideRequests();

// The first quantisation table of a baseline JPEG (luminance): all ones at
// quality 100, larger steps below. Empty when the file has none.
QList<int> jpegLuminanceTable(const QString &path);
bool waitForLoad(QWebEngineView *view, int timeoutMs = 60000);
// Runs JavaScript in the view's page and waits for the result.
QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 30000);

} // namespace lanqi::test
