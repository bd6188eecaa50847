#pragma once
// Module data files: one field per line, each followed by CR LF, GB18030 text.
// The line counter and the import read lines by the same rule, so they agree:
// a line ends at CR or CR LF; a bare LF is an ordinary character; a last line
// without terminator is still a line; an empty file has no lines.
#include "core/savefile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanqi {

struct SaveError;

QStringList splitLines(const QString &text);

// The number of lines of the file, or -1 when it cannot be read. The count is
// not limited to 16 bits: a huge file never wraps round to a small count that a
// module could mistake for its own. The file is read piece by piece, so its
// size does not matter.
int CountLines(const QString &path);
// The same count over bytes already read.
int CountLines(const QByteArray &bytes);

// The largest data file a module reads. Real ones are a few KB; this leaves
// room for a value of two million characters, and keeps a file that is no data
// file from being read whole (the import would then hold it twice).
inline constexpr qint64 MaxDataFileBytes = 8 * 1024 * 1024;

enum class DataFileRead { Ok, Unreadable, TooLarge };
// Reads a whole data file into *bytes. A file larger than MaxDataFileBytes is
// refused before it is read (and one that grows past it while being read).
DataFileRead readDataFileBytes(const QString &path, QByteArray *bytes);
// The lines of a data file's bytes; utf8 reads them as UTF-8 (a file an
// editor saved so) instead of GB18030.
QStringList dataFileLines(const QByteArray &bytes, bool utf8 = false);
// Both together; nullopt when the file cannot be read or is too large.
std::optional<QStringList> readDataFile(const QString &path);

QByteArray dataFileBytes(const QStringList &lines);
// Every save goes through saveFile: a failed write leaves the old file as it
// was and returns false.
bool writeDataFile(const QString &path, const QStringList &lines, SaveError *error = nullptr);

// A scratch page or any other text the program writes for itself: the text
// followed by CR LF, in GB18030. Pages written only for a browser to load
// are Keep::Scratch.
bool writeTextFile(const QString &path, const QString &text, SaveError *error = nullptr, Keep keep = Keep::Synced);
std::optional<QString> readTextFile(const QString &path);

} // namespace lanqi
