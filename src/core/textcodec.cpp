#include "core/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lanqi {

// Looking a converter up by name is a good part of the work for short texts,
// so each thread keeps one of each, reset before every use.
QByteArray encodeGb18030(const QString &text)
{
    thread_local QStringEncoder encoder("GB18030");
    Q_ASSERT(encoder.isValid());
    encoder.resetState();
    return encoder.encode(text);
}

QString decodeGb18030(const QByteArray &bytes)
{
    thread_local QStringDecoder decoder("GB18030");
    Q_ASSERT(decoder.isValid());
    decoder.resetState();
    // The decoder keeps an incomplete character at the very end to itself,
    // waiting for bytes that never come, so a stray byte at the end of a file
    // would vanish with its line. A NUL after the bytes makes it hand that back
    // as U+FFFD; the NUL itself is then taken off.
    QString text = decoder.decode(bytes + '\0');
    Q_ASSERT(text.endsWith(QChar(0)));
    text.chop(1);
    return text;
}

std::optional<QString> bytes2BSTR(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    QStringDecoder gbk("GB18030");
    const auto n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.append(QChar(b));
            continue;
        }
        if (i + 1 >= n)
            return std::nullopt; // lead byte with nothing after it
        // Each pair is decoded on its own, as the double-byte code page does.
        QStringDecoder pair("GB18030");
        out.append(pair.decode(bytes.mid(i, 2)));
        ++i;
    }
    return out;
}

} // namespace lanqi
