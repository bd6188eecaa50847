#pragma once
// Module data files: one field per line, each followed by CR LF, GB18030 text.
// The line counter and the import read lines by the same rule, so they agree:
// a line ends at CR or CR LF; a bare LF is an ordinary character; a last line
// without terminator is still a line; an empty file has no lines.
#include <QString>
#include <QStringList>
#include <optional>

namespace lanqi {

QStringList splitLines(const QString &text);

// The number of lines of the file, or -1 when it cannot be read. The count is
// not limited to 16 bits: a huge file never wraps round to a small count that a
// module could mistake for its own.
int CountLines(const QString &path);

std::optional<QStringList> readDataFile(const QString &path);

QByteArray dataFileBytes(const QStringList &lines);
// Writes aside and commits by rename, so a failed write never leaves a
// truncated file where a good one stood.
bool writeDataFile(const QString &path, const QStringList &lines);

// A scratch page or any other text the program writes for itself: the text
// followed by CR LF, in GB18030.
bool writeTextFile(const QString &path, const QString &text);
std::optional<QString> readTextFile(const QString &path);

} // namespace lanqi
