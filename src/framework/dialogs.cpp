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

namespace lanqi {

namespace {

QWidget *owner() { return QApplication::activeWindow(); }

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
        QMessageBox box(owner());
        box.setWindowTitle(title.isEmpty() ? QString::fromUtf16(ProgramTitle) : title);
        // Messages may quote code ("…找不到模板开头的“<table…”"): shown as
        // written, never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.setIcon(icon == Icon::Information ? QMessageBox::Information
                    : icon == Icon::Warning   ? QMessageBox::Warning
                                              : QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    bool question(const QString &text, const QString &title) override
    {
        QMessageBox box(owner());
        box.setWindowTitle(title.isEmpty() ? QString::fromUtf16(ProgramTitle) : title);
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString openFile(const QString &title, const QList<FileFilter> &filters) override
    {
        QFileDialog dialog(owner(), title);
        prepare(dialog, filters);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog);
    }

    QString saveFile(const QString &title, const QList<FileFilter> &filters) override
    {
        return saveFileAs(title, filters, QString());
    }

    QString saveFileAs(const QString &title, const QList<FileFilter> &filters, const QString &proposedName) override
    {
        QFileDialog dialog(owner(), title);
        prepare(dialog, filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The default suffix follows the selected filter, so the overwrite
        // question is asked about the name that will really be written.
        if (!filters.isEmpty())
            dialog.setDefaultSuffix(suffixOf(filters.first()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &selected) {
            for (const auto &f : filters)
                if (filterText(f) == selected)
                    dialog.setDefaultSuffix(suffixOf(f));
        });
        // After the filters, which would otherwise rewrite the name's suffix.
        if (!proposedName.isEmpty())
            dialog.selectFile(proposedName);
        return run(dialog);
    }

    QString browseFolder(const QString &title) override
    {
        const QString start = shell() && !shell()->lastFolder().isEmpty() ? shell()->lastFolder() : QDir::homePath();
        return QFileDialog::getExistingDirectory(owner(), title, start);
    }

    std::optional<QString> askLongText(const QString &title, const QString &label,
                                       const std::function<std::optional<QString>()> &load) override
    {
        LongTextDialog dialog(title, label, load, owner());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.text();
    }

    std::optional<qint32> chooseColour() override
    {
        // Every chooser starts with sixteen empty custom colours: nothing is
        // remembered from one choice to the next.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::black);
        const QColor c = QColorDialog::getColor(Qt::black, owner());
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

    static QString run(QFileDialog &dialog)
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return QDir::toNativeSeparators(dialog.selectedFiles().first());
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
QList<FileFilter> tableFilters() { return {{QStringLiteral("CSV表格"), QStringLiteral("*.csv")}}; }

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
