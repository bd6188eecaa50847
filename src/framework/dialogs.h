#pragma once
// Every message box, question, file dialog, folder browser and colour chooser
// of the program goes through this seam. Tests put a scripted fake in place of
// the real Qt dialogs.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace lanqi {

struct FileFilter {
    QString description; // "CLC文件"
    QString pattern;     // "*.clc"
};

class Dialogs {
public:
    enum class Icon { None, Information, Warning };
    virtual ~Dialogs() = default;
    // An empty title shows the program title.
    virtual void message(const QString &text, const QString &title, Icon icon = Icon::None) = 0;
    // Yes / No; true for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // The chosen full path, or the empty text when cancelled. Open dialogs only
    // accept existing files; save dialogs ask before overwriting and give a
    // name typed without extension the selected filter's extension.
    virtual QString openFile(const QString &title, const QList<FileFilter> &filters) = 0;
    virtual QString saveFile(const QString &title, const QList<FileFilter> &filters) = 0;
    // A save dialog that proposes a file name, as a browser's download dialog
    // does. A replacement that has no use for the name may leave this as is.
    virtual QString saveFileAs(const QString &title, const QList<FileFilter> &filters, const QString &proposedName)
    {
        Q_UNUSED(proposedName);
        return saveFile(title, filters);
    }
    virtual QString browseFolder(const QString &title) = 0;
    // A long text typed or pasted into a box of its own (a page of code), or
    // nullopt when cancelled. With load, the dialog also offers to fill the
    // box from a file: load returns the file's text, or nullopt when nothing
    // was read (it tells why itself).
    virtual std::optional<QString> askLongText(const QString &title, const QString &label,
                                               const std::function<std::optional<QString>()> &load = {})
        = 0;
    // A Windows colour number 0x00BBGGRR, or nullopt when cancelled.
    virtual std::optional<qint32> chooseColour() = 0;
};

Dialogs &dialogs();
// Installs a replacement (not owned); nullptr returns to the Qt dialogs.
void setDialogs(Dialogs *replacement);

inline constexpr const char16_t *ProgramTitle = u"岚栖淘宝装修助手";

// The file dialogs of the modules, each with its fixed filters.
QList<FileFilter> dataFileFilters();
QList<FileFilter> textFileFilters();
QList<FileFilter> pictureFilters();
QList<FileFilter> jpegFilters();
QList<FileFilter> codeFileFilters();
QList<FileFilter> tableFilters();
QString openDataFile(const QString &title);
QString saveDataFile(const QString &title);
QString openTextFile(const QString &title);
QString openPicture(const QString &title);
QString saveJpeg(const QString &title);
// A file of code from outside, through the open dialog, decoded as editors
// save it (UTF-8 or GB18030). Nullopt when cancelled, or when the file is too
// large or cannot be read (and a message says so).
std::optional<QString> readCodeFile(const QString &title);

} // namespace lanqi
