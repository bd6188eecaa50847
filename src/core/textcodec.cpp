#include "core/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <cctype>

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

namespace {

// A GBK double-byte character: lead 0x81-0xFE, trail 0x40-0xFE but not 0x7F.
// GB18030 reads exactly these pairs as two-byte characters, so runs of them and
// of single bytes can be handed to one decoder without changing the pairing.
bool isGbkPair(unsigned char lead, unsigned char trail)
{
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

} // namespace

QString bytes2BSTR(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    QStringDecoder gbk("GB18030");
    const auto n = bytes.size();
    qsizetype runStart = 0; // start of the pending run of decodable bytes
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(gbk.decode(QByteArrayView(bytes).sliced(runStart, end - runStart)));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        if (i + 1 >= n) { // a lead byte with nothing after it: keep what came before
            flush(i);
            return out;
        }
        if (!isGbkPair(b, static_cast<unsigned char>(bytes[i + 1]))) {
            flush(i);
            out.append(QChar::ReplacementCharacter);
            runStart = i + 2;
        }
        ++i;
    }
    flush(n);
    return out;
}

QString charsetFromContentType(const QString &contentType)
{
    const auto parts = contentType.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString p = parts.at(i).trimmed();
        if (!p.startsWith(QLatin1String("charset"), Qt::CaseInsensitive))
            continue;
        const qsizetype eq = p.indexOf(u'=');
        if (eq < 0 || p.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = p.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

QString charsetFromHtml(const QByteArray &body)
{
    // Browsers look for the declaration in the first kilobytes only.
    const QByteArray head = body.left(4096).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        const qsizetype close = head.indexOf('>', at);
        const QByteArray tag = head.mid(at, close < 0 ? -1 : close - at);
        at += 5;
        qsizetype c = tag.indexOf("charset");
        if (c < 0)
            continue;
        c += 7;
        while (c < tag.size() && (tag[c] == ' ' || tag[c] == '\t'))
            ++c;
        if (c >= tag.size() || tag[c] != '=')
            continue;
        ++c;
        while (c < tag.size() && (tag[c] == ' ' || tag[c] == '\t' || tag[c] == '"' || tag[c] == '\''))
            ++c;
        qsizetype e = c;
        while (e < tag.size()
               && (std::isalnum(static_cast<unsigned char>(tag[e])) || tag[e] == '-' || tag[e] == '_' || tag[e] == '.'
                   || tag[e] == ':'))
            ++e;
        if (e > c)
            return QString::fromLatin1(tag.mid(c, e - c));
    }
    return {};
}

std::optional<QString> decodeCharset(const QByteArray &bytes, const QString &charset)
{
    QString name = charset.trimmed().toLower();
    if (name == QLatin1String("gbk") || name == QLatin1String("gb2312") || name == QLatin1String("x-gbk")
        || name == QLatin1String("cp936") || name == QLatin1String("windows-936")
        || name == QLatin1String("gb_2312-80"))
        name = QStringLiteral("gb18030");
    if (name.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

QString decodeTextFile(const QByteArray &bytes)
{
    // The decoder drops a leading byte-order mark and reports any byte sequence
    // that is not UTF-8, a character cut short at the end included; Chinese
    // GBK text is practically never valid UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeGb18030(bytes);
}

bool looksUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    const QString text = QString::fromUtf8(bytes);
    // Every byte that is not part of a whole, well-formed UTF-8 character comes
    // back as U+FFFD, which encodes differently from what was there.
    if (text.toUtf8() != bytes)
        return false;
    // Short GBK texts can be well-formed UTF-8 by chance ("值" is D6 B5, which
    // UTF-8 reads as a Hebrew vowel point): a text counts as UTF-8 only when
    // what it reads as is text a seller writes (Latin letters with their
    // accents, and everything from general punctuation on: CJK, full-width
    // forms, emoji), never the scripts in between or private characters.
    bool beyondAscii = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        beyondAscii = true;
        const bool latin = u >= 0xA0 && u <= 0x24F;
        const bool laterBlocks = u >= 0x2000 && !(u >= 0xE000 && u <= 0xF8FF);
        if (!latin && !laterBlocks)
            return false;
    }
    return beyondAscii;
}

QString decodeUtf8(const QByteArray &bytes)
{
    // The decoder drops a leading byte-order mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8.decode(bytes);
}

} // namespace lanqi
