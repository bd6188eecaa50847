#pragma once
// Text encodings used by every file the program writes or reads for itself.
// Data files, scratch pages and loaded text files are GB18030: byte-identical to
// GBK for every GBK character, and nothing outside GBK is lost.
#include <QByteArray>
#include <QString>
#include <optional>

namespace lanqi {

QByteArray encodeGb18030(const QString &text);
QString decodeGb18030(const QByteArray &bytes);

// Decodes a response body in the double-byte ANSI code page (GBK): a byte below
// 0x80 is one character, a byte of 0x80 or above is joined with the next byte.
// A lead byte at the very end fails.
std::optional<QString> bytes2BSTR(const QByteArray &bytes);

// A text file from outside, as editors and spreadsheet programs save it: valid
// UTF-8, with or without a byte-order mark, is read as UTF-8; anything else is
// GBK or GB18030, which is what they save on Chinese systems.
QString decodeTextFile(const QByteArray &bytes);

} // namespace lanqi
