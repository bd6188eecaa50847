#include "core/datafile.h"
#include "core/textcodec.h"

#include <QFile>
#include <QSaveFile>

namespace lanqi {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    bool open = false; // a line has started and not yet been terminated
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            lines.append(current);
            current.clear();
            open = false;
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        current.append(c);
        open = true;
    }
    if (open)
        lines.append(current);
    return lines;
}

static std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

int CountLines(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return -1;
    // CR never occurs inside a multi-byte GB18030 character, so bytes suffice.
    int count = 0;
    bool open = false;
    const auto n = bytes->size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes->at(i);
        if (c == '\r') {
            ++count;
            open = false;
            if (i + 1 < n && bytes->at(i + 1) == '\n')
                ++i;
        } else {
            open = true;
        }
    }
    return open ? count + 1 : count;
}

std::optional<QStringList> readDataFile(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    return splitLines(decodeGb18030(*bytes));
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

static bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeDataFile(const QString &path, const QStringList &lines)
{
    return writeBytes(path, dataFileBytes(lines));
}

bool writeTextFile(const QString &path, const QString &text)
{
    return writeBytes(path, encodeGb18030(text) + "\r\n");
}

std::optional<QString> readTextFile(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    return decodeGb18030(*bytes);
}

} // namespace lanqi
