#pragma once
// RC4 with the standard key schedule and keystream. The keystream starts at the
// first byte of the data; the same call enciphers and deciphers.
#include <QByteArray>

namespace lanqi {

// The key must hold at least one byte (the schedule repeats it over 256 bytes);
// an empty key gives the data back unchanged.
QByteArray rc4(const QByteArray &key, const QByteArray &data);

} // namespace lanqi
