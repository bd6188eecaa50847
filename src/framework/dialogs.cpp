#include "framework/dialogs.h"

#include "core/textcodec.h"
#include "engine/recover.h"
#include "framework/longtextdialog.h"
#include "framework/shell.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace lanqi {

namespace {

QWidget *owner() { return QApplication::activeWindow(); }

// A dialog of the seam belongs to the active window, which may be closed and
// deleted while the dialog is open: a keyboard or an assistive tool reaches
// its close box, and a window that deletes itself on close goes at once,
// from inside the dialog's own event loop. A dialog on this stack would then
// be freed twice, by its parent and by the stack; so it lives on the heap and
// is watched, and one that went with its window counts as cancelled.
template <typename D> class Owned {
public:
    template <typename... Args>
    explicit Owned(Args &&...args)
        : m_dialog(new D(std::forward<Args>(args)...))
    { }
    ~Owned() { delete m_dialog.data(); }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    D *operator->() const { return m_dialog.data(); }
    D &operator*() const { return *m_dialog; }
    int exec()
    {
        const int result = m_dialog->exec();
        return m_dialog ? result : int(QDialog::Rejected);
    }

private:
    QPointer<D> m_dialog;
};

QString filterText(const FileFilter &f) { return f.description + QStringLiteral(" (") + f.pattern + u')'; }

QString suffixOf(const FileFilter &f)
{
    const qsizetype dot = f.pattern.lastIndexOf(u'.');
    return dot < 0 ? QString() : f.pattern.mid(dot + 1);
}

class QtDialogs final : public Dialogs {
public:
    void message(const QString &text, const QString &title, Icon icon) override
    {
        Owned<QMessageBox> box(owner());
        box->setWindowTitle(title.isEmpty() ? QString::fromUtf16(ProgramTitle) : title);
        // Messages may quote code ("…找不到模板开头的“<table…”"): shown as
        // written, never read as markup.
        box->setTextFormat(Qt::PlainText);
        box->setText(text);
        box->setIcon(icon == Icon::Information ? QMessageBox::Information
                     : icon == Icon::Warning   ? QMessageBox::Warning
                                               : QMessageBox::NoIcon);
        box->setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    bool question(const QString &text, const QString &title) override
    {
        Owned<QMessageBox> box(owner());
        box->setWindowTitle(title.isEmpty() ? QString::fromUtf16(ProgramTitle) : title);
        box->setTextFormat(Qt::PlainText);
        box->setText(text);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString openFile(const QString &title, const QList<FileFilter> &filters) override
    {
        Owned<QFileDialog> dialog(owner(), title);
        prepare(*dialog, filters);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return run(dialog);
    }

    QString saveFile(const QString &title, const QList<FileFilter> &filters) override
    {
        return saveFileAs(title, filters, QString());
    }

    QString saveFileAs(const QString &title, const QList<FileFilter> &filters, const QString &proposedName) override
    {
        Owned<QFileDialog> dialog(owner(), title);
        prepare(*dialog, filters);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The default suffix follows the selected filter, so the overwrite
        // question is asked about the name that will really be written.
        if (!filters.isEmpty())
            dialog->setDefaultSuffix(suffixOf(filters.first()));
        QFileDialog *d = &*dialog;
        QObject::connect(d, &QFileDialog::filterSelected, d, [d, &filters](const QString &selected) {
            for (const auto &f : filters)
                if (filterText(f) == selected)
                    d->setDefaultSuffix(suffixOf(f));
        });
        // After the filters, which would otherwise rewrite the name's suffix.
        if (!proposedName.isEmpty())
            dialog->selectFile(proposedName);
        return run(dialog);
    }

    QString browseFolder(const QString &title) override
    {
        const QString start = shell() && !shell()->lastFolder().isEmpty() ? shell()->lastFolder() : QDir::homePath();
        // What QFileDialog::getExistingDirectory() shows, on the heap.
        Owned<QFileDialog> dialog(owner(), title, start);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        return run(dialog);
    }

    std::optional<QString> askLongText(const QString &title, const QString &label,
                                       const std::function<std::optional<QString>()> &load) override
    {
        Owned<LongTextDialog> dialog(title, label, load, owner());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog->text();
    }

    std::optional<qint32> chooseColour() override
    {
        // Every chooser starts with sixteen empty custom colours: nothing is
        // remembered from one choice to the next.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::black);
        // What QColorDialog::getColor() shows, on the heap.
        Owned<QColorDialog> dialog(Qt::black, owner());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QColor c = dialog->selectedColor();
        if (!c.isValid())
            return std::nullopt;
        return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
    }

private:
    static void prepare(QFileDialog &dialog, const QList<FileFilter> &filters)
    {
        QStringList names;
        for (const auto &f : filters)
            names << filterText(f);
        dialog.setNameFilters(names);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Qt's own dialog behaves the same on every platform: it checks that an
        // opened file exists and asks before overwriting a file it saves over.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // The folder of the last file opened or saved, rather than wherever
        // the program happened to start.
        if (shell() && !shell()->lastFolder().isEmpty())
            dialog.setDirectory(shell()->lastFolder());
    }

    static QString run(Owned<QFileDialog> &dialog)
    {
        if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return {};
        return QDir::toNativeSeparators(dialog->selectedFiles().first());
    }
};

Dialogs *g_replacement = nullptr;

} // namespace

Dialogs &dialogs()
{
    static QtDialogs real;
    return g_replacement ? *g_replacement : real;
}

void setDialogs(Dialogs *replacement) { g_replacement = replacement; }

QList<FileFilter> dataFileFilters() { return {{QStringLiteral("CLC文件"), QStringLiteral("*.clc")}}; }
QList<FileFilter> textFileFilters()
{
    return {{QStringLiteral("TSC文件"), QStringLiteral("*.tsc")}, {QStringLiteral("TXT文件"), QStringLiteral("*.txt")}};
}
QList<FileFilter> pictureFilters()
{
    return {{QStringLiteral("JPG图片"), QStringLiteral("*.jpg")},
            {QStringLiteral("GIF图片"), QStringLiteral("*.gif")},
            {QStringLiteral("PNG图片"), QStringLiteral("*.png")},
            {QStringLiteral("BMP文件"), QStringLiteral("*.bmp")}};
}
QList<FileFilter> jpegFilters() { return {{QStringLiteral("JPG图片"), QStringLiteral("*.jpg")}}; }
QList<FileFilter> codeFileFilters()
{
    return {{QStringLiteral("代码文件"), QStringLiteral("*.txt *.htm *.html")},
            {QStringLiteral("所有文件"), QStringLiteral("*")}};
}
QList<FileFilter> tableFilters() { return {{QStringLiteral("表格文件"), QStringLiteral("*.xlsx *.xls *.csv *.txt")}}; }

QString openDataFile(const QString &title) { return dialogs().openFile(title, dataFileFilters()); }
QString saveDataFile(const QString &title) { return dialogs().saveFile(title, dataFileFilters()); }
QString openTextFile(const QString &title) { return dialogs().openFile(title, textFileFilters()); }
QString openPicture(const QString &title) { return dialogs().openFile(title, pictureFilters()); }
QString saveJpeg(const QString &title) { return dialogs().saveFile(title, jpegFilters()); }

std::optional<QString> readCodeFile(const QString &title)
{
    const QString path = dialogs().openFile(title, codeFileFilters());
    if (path.isEmpty())
        return std::nullopt;
    if (shell())
        shell()->setImportPath(path);
    const QString tooLarge = codeFileTooLarge();
    if (QFileInfo(path).size() > MaxCodeSize) {
        dialogs().message(tooLarge, QStringLiteral("温馨提示！"));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().message(QStringLiteral("无法读取文件：") + path, QStringLiteral("温馨提示！"));
        return std::nullopt;
    }
    // A file that grew since it was measured is read no further than the limit.
    const QByteArray bytes = file.read(MaxCodeSize + 1);
    if (bytes.size() > MaxCodeSize) {
        dialogs().message(tooLarge, QStringLiteral("温馨提示！"));
        return std::nullopt;
    }
    return decodeTextFile(bytes);
}

} // namespace lanqi
