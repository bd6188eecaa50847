#include "core/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#if defined(Q_OS_UNIX)
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace lanqi {

namespace {

thread_local SaveError lastError;

SaveError::Reason reasonOf(int code)
{
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return SaveError::DiskFull;
    case EROFS: return SaveError::ReadOnly;
    case EACCES:
    case EPERM: return SaveError::NoPermission;
    case EFBIG: return SaveError::TooLarge;
    case ELOOP: return SaveError::Link;
    case ENOENT:
    case ENOTDIR: return SaveError::NoFolder;
    case EISDIR: return SaveError::IsFolder;
    default: return SaveError::Other;
    }
}

// What stands in the way at the target's place, looked at after a failure
// whose errno was lost on the way back through Qt.
SaveError::Reason probe(const QString &path)
{
    const QFileInfo target(path);
    if (target.isSymLink())
        return SaveError::Link;
    if (target.isDir())
        return SaveError::IsFolder;
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return SaveError::NoFolder;
#if defined(Q_OS_UNIX)
    struct statvfs fs { };
    if (::statvfs(QFile::encodeName(folder.absoluteFilePath()).constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return SaveError::ReadOnly;
        if (fs.f_bavail == 0)
            return SaveError::DiskFull;
    }
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0
        || (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0))
        return SaveError::NoPermission;
#endif
    return SaveError::Other;
}

// A failure at path: the reason from the errno of the failing call when it
// survived, else from a look at the target's place.
SaveError failureAt(const QString &path, int code, const QString &system)
{
    SaveError error{code ? reasonOf(code) : SaveError::Other, system};
    if (error.reason == SaveError::Other)
        error.reason = probe(path);
    return error;
}

// Asks the system to put the bytes on the disk and reports what it says: some
// file systems only find out at this point that a write cannot be kept (a
// write-back error, a network share gone). QSaveFile syncs too but ignores the
// answer.
bool syncToDisk(QFileDevice &file, QString *why, int *code)
{
    const int fd = file.handle();
    if (fd < 0)
        return true;
#if defined(Q_OS_UNIX)
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true; // EINVAL, ENOTSUP: a file that cannot be synced, nothing lost
    *why = QString::fromLocal8Bit(std::strerror(errno));
    *code = errno;
    return false;
#elif defined(Q_OS_WIN)
    if (::_commit(fd) == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    *code = errno;
    return false;
#else
    Q_UNUSED(why);
    Q_UNUSED(code);
    return true;
#endif
}

} // namespace

QString SaveError::text() const
{
    switch (reason) {
    case None: return {};
    case DiskFull: return QStringLiteral("磁盘空间已满。");
    case ReadOnly: return QStringLiteral("文件所在的磁盘是只读的。");
    case NoPermission: return QStringLiteral("没有写入这个位置的权限。");
    case TooLarge: return QStringLiteral("文件太大，超过了磁盘或系统允许的大小。");
    case Link: return QStringLiteral("这个文件名是一个符号链接，为了不改写链接指向的文件，没有写入。");
    case NoFolder: return QStringLiteral("文件所在的文件夹不存在。");
    case IsFolder: return QStringLiteral("同名的是一个文件夹。");
    case Other: break;
    }
    return system.isEmpty() ? QStringLiteral("原因不明。") : QStringLiteral("系统提示：%1").arg(system);
}

QString saveFailureMessage(const QString &firstLine, const SaveError &error)
{
    return error.failed() ? firstLine + u'\n' + error.text() : firstLine;
}

QString cannotWriteMessage(const QString &path, const SaveError &error)
{
    return saveFailureMessage(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path), error);
}

CheckedDevice::CheckedDevice(QIODevice &target)
    : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedDevice::writeData(const char *data, qint64 len)
{
    if (m_failed)
        return -1;
    if (m_chunk.size() + len > kChunk && !flushChunk())
        return -1;
    if (len >= kChunk)
        return put(data, len) ? len : -1;
    m_chunk.append(data, len);
    return len;
}

bool CheckedDevice::flushChunk()
{
    if (m_failed)
        return false;
    const bool ok = m_chunk.isEmpty() || put(m_chunk.constData(), m_chunk.size());
    m_chunk.resize(0); // the room stays for the next chunk
    return ok;
}

bool CheckedDevice::put(const char *data, qint64 len)
{
    errno = 0;
    if (m_target.write(data, len) != len) {
        m_errno = errno;
        m_failed = true;
    }
    return !m_failed;
}

FileSaver::FileSaver(const QString &path)
    : m_path(path)
    , m_file(path)
    , m_checked(m_file)
{ }

bool FileSaver::failWith(SaveError error)
{
    if (!m_error.failed())
        m_error = error;
    lastError = m_error;
    m_file.cancelWriting();
    return false;
}

// The file's own error, with the reason from the errno of the failing call
// when it survived, else from a look at the target's place.
bool FileSaver::failFromFile(const char *otherwise)
{
    const int code = m_checked.systemError() ? m_checked.systemError() : errno;
    return failWith(failureAt(
        m_path, code, m_file.error() != QFileDevice::NoError ? m_file.errorString() : QString::fromLatin1(otherwise)));
}

bool FileSaver::open()
{
    // A link at the name is refused rather than followed: QSaveFile would
    // write to the file it points at. The check is made again just before the
    // rename, and the rename itself replaces whatever stands at the name.
    if (QFileInfo(m_path).isSymLink())
        return failWith({SaveError::Link, {}});
    // Unbuffered, so that every write reaches the file system at once and its
    // answer comes back to the writer instead of waiting for commit().
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failFromFile("cannot open");
    return true;
}

bool FileSaver::write(const QByteArray &bytes)
{
    if (m_checked.write(bytes) == bytes.size())
        return true;
    return failFromFile("incomplete write");
}

bool FileSaver::commit()
{
    if (!m_file.isOpen())
        return m_error.failed() ? false : failWith({SaveError::Other, QStringLiteral("not open")});
    if (!m_checked.flushChunk() || m_file.error() != QFileDevice::NoError || !m_file.flush())
        return failFromFile("incomplete write");
    QString why;
    int code = 0;
    if (!syncToDisk(m_file, &why, &code))
        return failWith({reasonOf(code), why});
    if (QFileInfo(m_path).isSymLink())
        return failWith({SaveError::Link, {}});
    errno = 0;
    if (!m_file.commit())
        return failFromFile("cannot rename");
    return true;
}

void FileSaver::cancel() { m_file.cancelWriting(); }

namespace {

#if defined(Q_OS_UNIX)
// Removing a large file keeps the file system busy for a while (freeing its
// blocks and cached pages: 10 to 20 ms for an 18 MB picture), and so does a
// rename over it, after which ext4 writes the new file out at once; a sync
// meanwhile waits for both. A scratch save that replaces one swaps the new
// file with it instead, in one step, and the old one, left at the temporary
// name, is removed once the caller's other saves are done (or with the next
// scratch save).
constexpr qint64 kRemoveLateFrom = 1024 * 1024;

class LateRemovals {
public:
    ~LateRemovals() { wait(); }
    void add(QByteArray name)
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(name));
    }
    void start()
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return;
        // The previous removal, asked for a save or more ago, is long done.
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([names = std::exchange(m_pending, {})] {
            for (const QByteArray &name : names)
                ::unlink(name.constData());
        });
    }
    void wait()
    {
        start();
        const std::lock_guard lock(m_mutex);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::vector<QByteArray> m_pending;
    std::thread m_thread;
};

LateRemovals &lateRemovals()
{
    static LateRemovals removals;
    return removals;
}

// Puts the file at `from` in place at `to`; true when `from` now names the
// large file that was there, to be removed later.
bool swapIntoPlace(const QByteArray &from, const QByteArray &to)
{
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    struct stat st { };
    if (::lstat(to.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kRemoveLateFrom
        && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
#endif
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
}

// A scratch save: written aside, checked, renamed into place, not synced.
// (QSaveFile always syncs, so the file beside the target is a temporary file
// of our own here.)
SaveError saveScratch(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    if (QFileInfo(path).isSymLink())
        return {SaveError::Link, {}};
    // What earlier saves replaced goes now at the latest, so that pages
    // written again and again do not pile up.
    lateRemovals().start();
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!file.open())
        return failureAt(path, errno, file.errorString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    CheckedDevice checked(file);
    const bool wrote = write(checked);
    errno = 0;
    if (!checked.flushChunk() || !file.flush())
        return failureAt(path, checked.systemError() ? checked.systemError() : errno,
                         QStringLiteral("incomplete write"));
    if (!wrote)
        return {SaveError::Other, QStringLiteral("incomplete write")};
    file.close();
    if (QFileInfo(path).isSymLink())
        return {SaveError::Link, {}};
    const QByteArray written = QFile::encodeName(file.fileName());
    const QByteArray target = QFile::encodeName(path);
    if (swapIntoPlace(written, target)) {
        file.setAutoRemove(false);
        lateRemovals().add(written);
        return {};
    }
    if (::rename(written.constData(), target.constData()) != 0)
        return failureAt(path, errno, QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return {};
}
#endif

} // namespace

bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, SaveError *error, Keep keep)
{
#if defined(Q_OS_UNIX)
    if (keep == Keep::Scratch) {
        const SaveError failed = saveScratch(path, write);
        if (!failed.failed())
            return true;
        lastError = failed;
        if (error)
            *error = failed;
        return false;
    }
#else
    Q_UNUSED(keep);
#endif
    FileSaver saver(path);
    bool ok = saver.open();
    if (ok && !write(saver.device())) {
        ok = false;
        // A write the disk refused is told with its reason (commit() finds
        // it and gives up); a writer that gave up on its own is cancelled.
        if (saver.writeFailed())
            saver.commit();
        else
            saver.cancel();
    } else if (ok) {
        ok = saver.commit();
    }
    if (!ok) {
        lastError = saver.error();
        if (!lastError.failed()) // the writer gave up on its own
            lastError = {SaveError::Other, QStringLiteral("incomplete write")};
        if (error)
            *error = lastError;
    }
    return ok;
}

SaveError lastSaveError() { return lastError; }

void removeReplacedFiles()
{
#if defined(Q_OS_UNIX)
    lateRemovals().start();
#endif
}

void waitForReplacedFiles()
{
#if defined(Q_OS_UNIX)
    lateRemovals().wait();
#endif
}

bool saveFile(const QString &path, const QByteArray &bytes, SaveError *error, Keep keep)
{
    return saveFile(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, error, keep);
}

} // namespace lanqi
