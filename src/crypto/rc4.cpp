/*
 * Implements RC4 as one function: a 256-byte state is scheduled from the key, then each data byte
 * is XORed with the next keystream byte.
 */
#include "crypto/rc4.h"

#include <array>
#include <cstdint>
#include <utility>

namespace lanqi {

QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    if (key.isEmpty())
        return data; // the schedule would divide by the key length

    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    const auto keyLength = key.size();
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats over the 256 steps, and the uint8 casts keep every index modulo 256.
        j = std::uint8_t(j + s[i] + std::uint8_t(key[i % keyLength]));
        std::swap(s[i], s[j]);
    }

    QByteArray out(data.size(), Qt::Uninitialized);
    std::uint8_t i = 0;
    j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = std::uint8_t(i + 1);
        j = std::uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        out[n] = char(std::uint8_t(data[n]) ^ s[std::uint8_t(s[i] + s[j])]);
    }
    return out;
}

} // namespace lanqi
