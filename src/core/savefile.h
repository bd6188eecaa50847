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
#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <functional>

namespace lanqi {

// Writes bytes over path; false when they are not all in place. On failure
// *why (if given) says what the system answered; callers tell the user in
// their own words.
bool saveFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// The same for content made piece by piece in one go (a picture encoder):
// write gets the device to write into and returns false when it failed.
bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *why = nullptr);

// A write-only device in front of another one that remembers the first write
// the target did not take whole, and takes nothing after it. Picture encoders
// do not look at what the device answers; this does.
class CheckedDevice final : public QIODevice {
public:
    explicit CheckedDevice(QIODevice &target);
    bool failed() const { return m_failed; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    QIODevice &m_target;
    bool m_failed = false;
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
    // Flushes, syncs and puts the file in place; false (target untouched) when
    // any write failed or the bytes cannot be kept.
    bool commit();
    void cancel();
    // What the system answered to the failure.
    QString errorString() const { return m_why; }

private:
    bool failWith(const QString &why);

    QSaveFile m_file;
    CheckedDevice m_checked;
    QString m_why;
};

} // namespace lanqi
