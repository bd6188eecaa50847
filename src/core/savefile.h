#pragma once
// Every file the program saves goes through here: data files, the preview file,
// scratch pages, pictures, downloads.
//
// The bytes go to a temporary file beside the target; every write is checked,
// the file is flushed and synced, and only then does it replace the target. A
// full disk, an I/O error or a short write leaves the old file as it was, leaves
// no temporary file behind, and fails the save. QSaveFile alone is not enough:
// a small write waits in its buffer, the buffer is flushed inside commit(), and
// commit() renames the empty file into place even when that flush failed.
//
// A symbolic link at the target name is never written through: the save is
// refused, so a link planted in an output folder cannot send the bytes to a
// file elsewhere. Every failure says why, in words the user can act on.
#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <functional>

namespace lanqi {

// Why a save failed.
struct SaveError {
    enum Reason {
        None,
        DiskFull,
        ReadOnly,     // a read-only file system
        NoPermission, // the folder or the file may not be written
        TooLarge,     // past what the file system or the process may write
        Link,         // a symbolic link stands at the name
        NoFolder,     // the folder does not exist
        IsFolder,     // a folder stands at the name
        Other,
    };
    Reason reason = None;
    QString system; // what the system answered, as it said it
    bool failed() const { return reason != None; }
    // The reason in Chinese, one line, for the second line of a message.
    QString text() const;
};

// Why this thread's latest failed save failed, for a caller whose writer
// does not hand the reason on (a preview written several calls down).
SaveError lastSaveError();

// "无法写入文件：PATH" and, on a second line, why.
QString cannotWriteMessage(const QString &path, const SaveError &error);
// Another first line (such as "无法写入预览文件：PATH") and why.
QString saveFailureMessage(const QString &firstLine, const SaveError &error);

// How far a save goes before it is done. Synced: the bytes are on the disk
// (everything the user keeps). Scratch: the file is whole and in place, and
// on its way to the disk without waiting for it: the pages and pictures the
// program writes for itself and writes again whenever they are needed (the
// preview page, the render picture); after a power cut such a file may be
// empty. Every write is checked either way.
enum class Keep { Synced, Scratch };

// Writes bytes over path; false when they are not all in place, with *error
// (if given) saying why.
bool saveFile(const QString &path, const QByteArray &bytes, SaveError *error = nullptr, Keep keep = Keep::Synced);

// The same for content made piece by piece in one go (a picture encoder):
// write gets the device to write into and returns false when it failed.
bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, SaveError *error = nullptr,
              Keep keep = Keep::Synced);

// A large file (a picture) that a scratch save replaces stays beside the
// target, under the save's temporary name, until the caller's other saves
// are done: removing it takes the file system long enough to hold up a sync.
// removeReplacedFiles() removes those files on a thread of its own and
// returns at once (the next scratch save does so too). waitForReplacedFiles()
// also waits until they are gone, as the end of the process does; it is for
// a process that ends without running its static destructors.
void removeReplacedFiles();
void waitForReplacedFiles();

// A write-only device in front of another one that remembers the first write
// the target did not take whole, and takes nothing after it. Picture encoders
// do not look at what the device answers; this does.
//
// Small writes are gathered into chunks first (a picture encoder writes one
// row at a time, thousands of them), so a failure shows at most one chunk
// later; flushChunk() hands on what is gathered.
class CheckedDevice final : public QIODevice {
public:
    static constexpr qsizetype kChunk = 256 * 1024;

    explicit CheckedDevice(QIODevice &target);
    bool failed() const { return m_failed; }
    // False once any write, this one included, did not go through whole.
    bool flushChunk();
    // errno of the failed write, 0 when it was lost.
    int systemError() const { return m_errno; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool put(const char *data, qint64 len);

    QIODevice &m_target;
    QByteArray m_chunk;
    bool m_failed = false;
    int m_errno = 0;
};

// A save that runs over time (a download): open, write as the bytes come,
// then commit. Destroyed without a successful commit, it removes its temporary
// file and leaves the target as it was.
class FileSaver {
public:
    explicit FileSaver(const QString &path);
    FileSaver(const FileSaver &) = delete;
    FileSaver &operator=(const FileSaver &) = delete;

    bool open();
    // The device to write into; every write to it is checked.
    QIODevice &device() { return m_checked; }
    // False from the first write that did not go through whole.
    bool write(const QByteArray &bytes);
    bool writeFailed() const { return m_checked.failed(); }
    // Flushes, syncs and puts the file in place; false (target untouched) when
    // any write failed or the bytes cannot be kept.
    bool commit();
    void cancel();
    // What the system answered to the failure.
    QString errorString() const { return m_error.system; }
    SaveError error() const { return m_error; }

private:
    bool failWith(SaveError error);
    bool failFromFile(const char *otherwise);

    QString m_path;
    QSaveFile m_file;
    CheckedDevice m_checked;
    SaveError m_error;
};

} // namespace lanqi
