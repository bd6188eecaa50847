#include "core/savefile.h"

#include <cerrno>
#include <cstring>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace lanqi {

namespace {

// Asks the system to put the bytes on the disk and reports what it says: some
// file systems only find out at this point that a write cannot be kept (a
// write-back error, a network share gone). QSaveFile syncs too but ignores the
// answer.
bool syncToDisk(QFileDevice &file, QString *why)
{
    const int fd = file.handle();
    if (fd < 0)
        return true;
#if defined(Q_OS_UNIX)
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true; // EINVAL, ENOTSUP: a file that cannot be synced, nothing lost
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#elif defined(Q_OS_WIN)
    if (::_commit(fd) == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    Q_UNUSED(why);
    return true;
#endif
}

} // namespace

CheckedDevice::CheckedDevice(QIODevice &target)
    : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedDevice::writeData(const char *data, qint64 len)
{
    if (m_failed)
        return -1;
    if (m_target.write(data, len) != len) {
        m_failed = true;
        return -1;
    }
    return len;
}

FileSaver::FileSaver(const QString &path)
    : m_file(path)
    , m_checked(m_file)
{ }

bool FileSaver::failWith(const QString &why)
{
    if (m_why.isEmpty())
        m_why = why;
    m_file.cancelWriting();
    return false;
}

bool FileSaver::open()
{
    // Unbuffered, so that every write reaches the file system at once and its
    // answer comes back to the writer instead of waiting for commit().
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failWith(m_file.errorString());
    return true;
}

bool FileSaver::write(const QByteArray &bytes)
{
    if (m_checked.write(bytes) == bytes.size())
        return true;
    return failWith(m_file.error() != QFileDevice::NoError ? m_file.errorString() : QStringLiteral("incomplete write"));
}

bool FileSaver::commit()
{
    if (!m_file.isOpen())
        return failWith(QStringLiteral("not open"));
    if (m_checked.failed() || m_file.error() != QFileDevice::NoError || !m_file.flush())
        return failWith(m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                               : QStringLiteral("incomplete write"));
    QString why;
    if (!syncToDisk(m_file, &why))
        return failWith(why);
    if (!m_file.commit())
        return failWith(m_file.errorString());
    return true;
}

void FileSaver::cancel() { m_file.cancelWriting(); }

bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *why)
{
    FileSaver saver(path);
    const bool ok = saver.open() && write(saver.device()) && saver.commit();
    if (!ok && why)
        *why = saver.errorString().isEmpty() ? QStringLiteral("incomplete write") : saver.errorString();
    return ok;
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *why)
{
    return saveFile(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, why);
}

} // namespace lanqi
