/*
 * Makes writes fail on demand using POSIX calls: SmallFileSystem mounts a 64k tmpfs over its
 * temporary folder when running as root. FileSizeLimit and limitChildFileSize lower the soft
 * RLIMIT_FSIZE and ignore SIGXFSZ, so an oversized write fails instead of killing the process.
 */
#include "support/fullfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lanqi::test {

SmallFileSystem::SmallFileSystem()
{
    // Without root the folder stays an ordinary temporary directory, and mounted() reports false.
    if (!m_dir.isValid() || ::geteuid() != 0)
        return;
    const QByteArray dir = QFile::encodeName(m_dir.path());
    m_mounted = ::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k") == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH unmounts even while files are still open; the destructor body runs before m_dir
    // removes the folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::put(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

void SmallFileSystem::fill() const
{
    const int fd
        = ::open(QFile::encodeName(path(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    // Keeps writing until write returns 0 or -1; the one-byte write afterwards takes whatever room
    // a full block could not use.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::write(fd, "f", 1); // the last few bytes of a page, if any
    ::close(fd);
}

QStringList SmallFileSystem::entries() const
{
    return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_savedSoft = qint64(limit.rlim_cur);
    // Saves the soft limit and the previous handler so the destructor can restore both; the hard
    // limit is never changed.
    m_savedHandler = reinterpret_cast<void *>(std::signal(SIGXFSZ, SIG_IGN));
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_savedSoft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(m_savedHandler));
}

void limitChildFileSize(QProcess &process, qint64 bytes)
{
    // Runs in the child between fork and exec, so only the child gets the limit.
    process.setChildProcessModifier([bytes] {
        ::signal(SIGXFSZ, SIG_IGN); // an ignored signal stays ignored across exec
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace lanqi::test
