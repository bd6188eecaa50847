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
// 0x80 is one character, a byte of 0x80 or above is joined with the next byte
// into one character (U+FFFD when the pair is no GBK character). A lead byte at
// the very end is dropped: a page cut off in the middle of a character is still
// read as far as it goes.
QString bytes2BSTR(const QByteArray &bytes);

// The charset a response declares in its Content-Type header ("text/html;
// charset=GBK" gives "gbk"), lower case; empty when it declares none.
QString charsetFromContentType(const QString &contentType);
// The charset a page declares in a <meta> tag near its start (either form:
// charset="..." or http-equiv with content="...; charset=..."), lower case;
// empty when there is none.
QString charsetFromHtml(const QByteArray &body);
// The body decoded from the named charset; the GBK family is read as GB18030,
// its superset. Nullopt for a name this program cannot decode.
std::optional<QString> decodeCharset(const QByteArray &bytes, const QString &charset);

// A text file from outside, as editors and spreadsheet programs save it: valid
// UTF-8, with or without a byte-order mark, is read as UTF-8; anything else is
// GBK or GB18030, which is what they save on Chinese systems.
QString decodeTextFile(const QByteArray &bytes);

// A file an editor saved in UTF-8 rather than in the program's own encoding:
// it starts with UTF-8's byte-order mark, or it is valid UTF-8, holds text
// beyond ASCII (plain ASCII reads the same either way) and reads as text a
// seller writes (short GBK texts can be well-formed UTF-8 by chance).
bool looksUtf8(const QByteArray &bytes);
// UTF-8 text without its byte-order mark.
QString decodeUtf8(const QByteArray &bytes);

} // namespace lanqi
