#pragma once
// The text of a code file the user opens. Most code saved today is UTF-8, and
// older files are GBK; reading UTF-8 as GBK would garble every Chinese
// character, so the bytes decide.
#include <QByteArray>
#include <QString>

namespace lanqi {

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped),
// GB18030 otherwise.
QString decodeCodeFile(const QByteArray &bytes);

} // namespace lanqi
