/*
 * Lets the user choose where to save a file from a URL, then downloads it there while a button
 * shows progress, and reports the outcome in a message box. FileDownload::start asks for the path,
 * opens a QSaveFile and creates the download as a child of the button. The constructor disables
 * the button and starts the GET request, wiring the reply's signals to the methods below. Incoming
 * data is written as it arrives. onFinished writes any remaining data, then picks one of four
 * outcomes: write failure, network error, commit failure or success. end restores the button,
 * shows the message, emits finished and deletes the object; destroying it earlier aborts the reply
 * and leaves the unfinished file uncommitted.
 */
#include "modules/common/download.h"

#include "framework/dialogs.h"
#include "framework/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSaveFile>

namespace lanqi {

namespace {

// A server that stops sending for this long is given up on, so the button
// never stays stuck on its progress caption.
constexpr int StallTimeoutMs = 60000;

// Builds the save dialog's filter from the proposed name's lowercased suffix. With no suffix there
// is one match-all filter. A suffix matching a picture filter's pattern reuses that filter. Any
// other suffix gets its own filter, so "a.PDF" gives "PDF文件" with "*.pdf".
QList<FileFilter> filtersFor(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty())
        return {{QStringLiteral("所有文件"), QStringLiteral("*")}};
    for (const auto &f : pictureFilters())
        if (f.pattern == QStringLiteral("*.") + suffix)
            return {f};
    return {{suffix.toUpper() + QStringLiteral("文件"), QStringLiteral("*.") + suffix}};
}

QString reasonOf(QNetworkReply *reply)
{
    // The status is 0 when the reply carries no HTTP code, so only real HTTP error codes take this
    // branch; for example, 404 gives "服务器回应 404".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("服务器回应 %1").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("无法连接到服务器");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError:
    // A transfer that stalls past setTransferTimeout is aborted, and the abort may be reported
    // under either code, so both get the stall message.
    case QNetworkReply::OperationCanceledError: return QStringLiteral("服务器长时间没有回应");
    default: return reply->errorString();
    }
}

QString cannotWrite(const QString &path)
{
    return QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path);
}

} // namespace

QString proposedFileName(const QUrl &url)
{
    const QString name = url.fileName();
    // A URL with no file name, such as one ending in a slash, gets the fixed fallback name.
    return name.isEmpty() ? QStringLiteral("下载文件") : name;
}

FileDownload *FileDownload::start(const QUrl &url, QPushButton *button)
{
    const QString name = proposedFileName(url);
    QString path;
    {
        // The lock lives only in this block, so it is released before the download begins.
        MainWindowLock lock;
        path = dialogs().saveFileAs(QStringLiteral("保存文件"), filtersFor(name), name);
    }
    // An empty path means the dialog was cancelled; nothing is started and the caller gets null.
    if (path.isEmpty())
        return nullptr;
    // Written aside and renamed at the end: a failed transfer never leaves a
    // half picture where the user expects a whole one.
    auto *file = new QSaveFile(path);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        dialogs().message(cannotWrite(path), QStringLiteral("温馨提示！"));
        return nullptr;
    }
    // With a null button the download has no parent and lives until end deletes it.
    return new FileDownload(url, button, file);
}

FileDownload::FileDownload(const QUrl &url, QPushButton *button, QSaveFile *file)
    : QObject(button)
    , m_url(url)
    , m_button(button)
    , m_file(file)
{
    // Making the file a child ties its lifetime to the download; an uncommitted QSaveFile discards
    // its temporary data when destroyed.
    m_file->setParent(this);
    if (m_button) {
        m_caption = m_button->text();
        m_button->setEnabled(false);
        // A total of -1 shows the plain caption until the server reports a length.
        showProgress(0, -1);
    }
    // The manager, and with it the reply, is a child of the download and goes away with it.
    auto *manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::writeAvailable);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &FileDownload::showProgress);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFinished);
}

FileDownload::~FileDownload()
{
    // Torn down with its page: stop quietly, the unfinished file is discarded.
    if (m_reply) {
        // Disconnecting first keeps the abort's finished signal from reaching onFinished, which
        // would show a message and schedule deletion of an object already being destroyed.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

QString FileDownload::path() const { return m_file->fileName(); }

void FileDownload::showProgress(qint64 received, qint64 total)
{
    if (!m_button)
        return;
    // Integer percent in qint64: 512 of 2048 bytes gives 25. A total of 0 or -1 (length unknown)
    // shows the plain caption.
    m_button->setText(total > 0 ? QStringLiteral("下载中 %1%").arg(received * 100 / total)
                                : QStringLiteral("下载中…"));
}

void FileDownload::writeAvailable()
{
    if (m_writeFailed)
        return;
    const QByteArray data = m_reply->readAll();
    // A short write counts as a failure. The abort then makes the reply finish, and onFinished
    // sees m_writeFailed.
    if (m_file->write(data) != data.size()) {
        m_writeFailed = true;
        m_reply->abort();
    }
}

void FileDownload::onFinished()
{
    // Writes the bytes that arrived together with the finished signal; after a write failure this
    // returns at once.
    writeAvailable();
    QNetworkReply *reply = m_reply;
    // Clearing m_reply before end keeps the destructor from aborting a reply that has already
    // finished. deleteLater defers the deletion, so reply is still readable below.
    m_reply = nullptr;
    reply->deleteLater();
    // Write failure is checked first because its own abort also leaves an error on the reply.
    if (m_writeFailed) {
        m_file->cancelWriting();
        end(false, cannotWrite(path()), QStringLiteral("温馨提示！"));
    } else if (reply->error() != QNetworkReply::NoError) {
        m_file->cancelWriting();
        end(false,
            QStringLiteral("下载失败，请检查网络连接后再试！\n地址：%1\n原因：%2")
                .arg(m_url.toString(), reasonOf(reply)),
            QStringLiteral("温馨提示！"));
    } else if (!m_file->commit()) {
        end(false, cannotWrite(path()), QStringLiteral("温馨提示！"));
    } else {
        end(true, QStringLiteral("下载完成，文件已保存到：\n") + QDir::toNativeSeparators(path()),
            QStringLiteral("恭喜"));
    }
}

// Ends every outcome. The object is deleted once control returns to the event loop, so receivers
// of finished must not keep the pointer.
void FileDownload::end(bool ok, const QString &message, const QString &title)
{
    if (m_button) {
        m_button->setText(m_caption);
        m_button->setEnabled(true);
    }
    dialogs().message(message, title);
    Q_EMIT finished(ok);
    deleteLater();
}

} // namespace lanqi
