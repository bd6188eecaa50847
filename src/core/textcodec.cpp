#include "core/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lanqi {

QByteArray encodeGb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString decodeGb18030(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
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

QString decodeTextFile(const QByteArray &bytes)
{
    // The decoder drops a leading byte-order mark and reports any byte sequence
    // that is not UTF-8; Chinese GBK text is practically never valid UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeGb18030(bytes);
}

} // namespace lanqi
