#pragma once
// Whole files as bytes, for fixtures a test writes and outputs it reads back.
// Qt Core only, so that every test can use it.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace lanqi::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes as they are (no safe writer: fixtures may be anything).
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace lanqi::test
