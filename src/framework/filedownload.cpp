/*
 * Connects a background Download to a button and to the program's dialogs. start() asks for a
 * target through saveFileAs inside a MainWindowLock scope, then starts the transfer. The
 * FileDownload it creates is a child of the button and owns the transfer. While the transfer runs,
 * progress signals rewrite the button's caption and the button stays disabled. When it finishes,
 * end() restores the caption, reports the outcome in a message, emits finished and deletes the
 * object later.
 */
#include "framework/filedownload.h"

#include "core/savefile.h"
#include "framework/dialogs.h"
#include "framework/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace lanqi {

namespace {

QList<FileFilter> filtersFor(const QString &name)
{
    // The filter follows the proposed name's extension. No extension gives all files, and a
    // picture extension reuses that picture filter. Any other extension gets a filter of its own:
    // "a.ZIP" gives "ZIP文件" with "*.zip".
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty())
        return {{QStringLiteral("所有文件"), QStringLiteral("*")}};
    for (const auto &f : pictureFilters())
        if (f.pattern == QStringLiteral("*.") + suffix)
            return {f};
    return {{suffix.toUpper() + QStringLiteral("文件"), QStringLiteral("*.") + suffix}};
}

QString cannotWrite(const QString &path) { return cannotWriteMessage(path, lastSaveError()); }

} // namespace

QString proposedFileName(const QUrl &url)
{
    const QString name = url.fileName();
    // An address whose path is empty or ends in a slash has no file name, so a generic name is
    // proposed.
    return name.isEmpty() ? QStringLiteral("下载文件") : name;
}

FileDownload *FileDownload::start(const QUrl &url, QPushButton *button)
{
    const QString name = proposedFileName(url);
    QString path;
    {
        // The lock lasts only while the dialog is open; the error message below is shown outside
        // it.
        MainWindowLock lock;
        path = dialogs().saveFileAs(QStringLiteral("保存文件"), filtersFor(name), name);
    }
    if (path.isEmpty())
        return nullptr;
    auto *transfer = new Download(url, path);
    // A transfer that cannot start is deleted here, since no FileDownload has taken it over yet.
    if (!transfer->start()) {
        delete transfer;
        dialogs().message(cannotWrite(path), QStringLiteral("温馨提示！"));
        return nullptr;
    }
    return new FileDownload(button, transfer);
}

FileDownload::FileDownload(QPushButton *button, Download *transfer)
    : QObject(button)
    , m_button(button)
    , m_transfer(transfer)
{
    // Reparenting ties the transfer's lifetime to this object, and through it to the button.
    m_transfer->setParent(this);
    if (m_button) {
        m_caption = m_button->text();
        m_button->setEnabled(false);
        // A total of -1 shows the caption without a percentage until the size is known.
        showProgress(0, -1);
    }
    connect(m_transfer, &Download::progress, this, &FileDownload::showProgress);
    connect(m_transfer, &Download::finished, this, &FileDownload::onFinished);
}

// Torn down with its page: the transfer stops quietly and the unfinished file
// is discarded.
FileDownload::~FileDownload() = default;

QString FileDownload::path() const { return m_transfer->path(); }

void FileDownload::showProgress(qint64 received, qint64 total)
{
    if (!m_button)
        return;
    // With the total known, the percentage uses integer division: 3 of 8 bytes gives 37%.
    m_button->setText(total > 0 ? QStringLiteral("下载中 %1%").arg(received * 100 / total) : QStringLiteral("下载中…"));
}

void FileDownload::onFinished(Download::Outcome outcome)
{
    switch (outcome) {
    case Download::Outcome::Saved:
        end(true, QStringLiteral("下载完成，文件已保存到：\n") + QDir::toNativeSeparators(path()),
            QStringLiteral("恭喜"));
        return;
    case Download::Outcome::WriteFailed: end(false, cannotWrite(path()), QStringLiteral("温馨提示！")); return;
    case Download::Outcome::NetworkFailed:
        end(false,
            QStringLiteral("下载失败，请检查网络连接后再试！\n地址：%1\n原因：%2")
                .arg(m_transfer->url().toString(), m_transfer->reason()),
            QStringLiteral("温馨提示！"));
        return;
    }
}

void FileDownload::end(bool ok, const QString &message, const QString &title)
{
    if (m_button) {
        m_button->setText(m_caption);
        m_button->setEnabled(true);
    }
    dialogs().message(message, title);
    Q_EMIT finished(ok);
    // deleteLater rather than delete, because end runs inside the finished signal of the transfer,
    // which this object owns.
    deleteLater();
}

} // namespace lanqi
