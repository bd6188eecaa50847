#pragma once
// Places where writes fail as they do on a full or broken disk, for the tests
// of every save. Qt Core only, so the core tests can use them too.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace lanqi::test {

// A 64 KiB tmpfs mounted on a temporary folder and unmounted again on
// destruction. Mounting needs root (CI runs as root); elsewhere mounted() is
// false and the tests fall back to FileSizeLimit.
class SmallFileSystem {
public:
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file while there is still room.
    bool put(const QString &name, const QByteArray &bytes) const;
    // Takes every free byte, so that the next write fails with ENOSPC.
    void fill() const;
    // The names in the folder, to show that a failed save left nothing behind.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// While it lives, this process cannot write a file past the given size: the
// write stops short and the next one fails with EFBIG, as on a full disk. The
// signal the system sends for it is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_savedSoft;
    void *m_savedHandler;
};

// The same limit for a child process only, set before it starts.
void limitChildFileSize(QProcess &process, qint64 bytes);

QByteArray fileBytes(const QString &path);

} // namespace lanqi::test
