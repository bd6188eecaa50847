#include "core/datafile.h"
#include "core/savefile.h"
#include "core/textcodec.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace lanqi {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0; // where the current line begins
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) // a last line without terminator
        lines.append(text.mid(start));
    return lines;
}

namespace {

// Counts lines over bytes that may come in pieces. CR never occurs inside a
// multi-byte GB18030 character, so bytes suffice.
class LineCounter {
public:
    void feed(const char *data, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i) {
            const char c = data[i];
            if (m_afterCr) {
                m_afterCr = false;
                if (c == '\n')
                    continue; // the LF of a CR LF pair
            }
            if (c == '\r') {
                ++m_count;
                m_open = false;
                m_afterCr = true;
            } else {
                m_open = true;
            }
        }
    }
    int count() const
    {
        const qint64 n = m_open ? m_count + 1 : m_count;
        return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
    }

private:
    qint64 m_count = 0;
    bool m_open = false;    // a line has started and not yet been terminated
    bool m_afterCr = false; // the last byte was a CR
};

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

int CountLines(const QByteArray &bytes)
{
    LineCounter counter;
    counter.feed(bytes.constData(), bytes.size());
    return counter.count();
}

int CountLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    LineCounter counter;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        counter.feed(chunk.constData(), n);
    }
    return counter.count();
}

DataFileRead readDataFileBytes(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DataFileRead::Unreadable;
    if (file.size() > MaxDataFileBytes)
        return DataFileRead::TooLarge;
    // One byte more than allowed tells a file that grew, or a device that has
    // no size, from one that fits.
    QByteArray read = file.read(MaxDataFileBytes + 1);
    if (read.size() > MaxDataFileBytes)
        return DataFileRead::TooLarge;
    if (file.error() != QFileDevice::NoError)
        return DataFileRead::Unreadable;
    *bytes = std::move(read);
    return DataFileRead::Ok;
}

QStringList dataFileLines(const QByteArray &bytes, bool utf8)
{
    return splitLines(utf8 ? decodeUtf8(bytes) : decodeGb18030(bytes));
}

std::optional<QStringList> readDataFile(const QString &path)
{
    QByteArray bytes;
    if (readDataFileBytes(path, &bytes) != DataFileRead::Ok)
        return std::nullopt;
    return dataFileLines(bytes);
}

QByteArray dataFileBytes(const QStringList &lines)
{
    QByteArray out;
    for (const auto &line : lines) {
        out += encodeGb18030(line);
        out += "\r\n";
    }
    return out;
}

bool writeDataFile(const QString &path, const QStringList &lines, SaveError *error)
{
    return saveFile(path, dataFileBytes(lines), error);
}

bool writeTextFile(const QString &path, const QString &text, SaveError *error, Keep keep)
{
    return saveFile(path, encodeGb18030(text) + "\r\n", error, keep);
}

std::optional<QString> readTextFile(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    return decodeGb18030(*bytes);
}

} // namespace lanqi
