#include "core/colour.h"

#include <QStringDecoder>
#include <cmath>

namespace lanqi {

Rgb splitColour(qint32 n)
{
    return Rgb{static_cast<qint16>(n & 255), static_cast<qint16>((n / 256) & 255),
               static_cast<qint16>((n / 65536) & 255)};
}

QString hexDigit(int value)
{
    if (value >= 0 && value <= 9)
        return QString(QChar(u'0' + value));
    if (value >= 10 && value <= 15)
        return QString(QChar(u'A' + value - 10));
    return {};
}

QString composeColour(int red, int green, int blue)
{
    QString out = QStringLiteral("#");
    for (int c : {red, green, blue})
        out += hexDigit(c / 16) + hexDigit(c % 16);
    return out;
}

QString colourToHex(qint32 n)
{
    const Rgb rgb = splitColour(n);
    return composeColour(rgb.red, rgb.green, rgb.blue);
}

std::optional<double> CHex(const QString &text)
{
    const QString upper = text.toUpper();
    double sum = 0;
    double weight = 1;
    for (qsizetype i = upper.size() - 1; i >= 0; --i) {
        const QChar c = upper.at(i);
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        sum += digit * weight;
        weight *= 16;
    }
    // Past 256 digits the weights overflow, and a 0 digit times an infinite
    // weight is no number at all; an overflow is an error, as in any other
    // conversion the callers handle.
    if (!std::isfinite(sum))
        return std::nullopt;
    return sum;
}

std::optional<qint32> colourNumberFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > 0xFFFFFF)
        return std::nullopt;
    return static_cast<qint32>(n);
}

bool passesLinkFormat(const QString &text)
{
    // Picture and shop addresses on the platform are https today; refusing
    // them would turn every current address into the hint text.
    return text.contains(QLatin1String("http://"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString toUtf8Link(const QString &text)
{
    // Non-ASCII runs are converted as a whole, so a surrogate pair becomes one
    // character's four bytes.
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).unicode() < 0x80) {
            result += text.at(i++);
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text.at(j).unicode() >= 0x80)
            ++j;
        for (const char b : text.mid(i, j - i).toUtf8()) {
            const auto byte = static_cast<unsigned char>(b);
            result += u'%' + hexDigit(byte / 16) + hexDigit(byte % 16);
        }
        i = j;
    }
    return result;
}

QString fromUtf8Link(const QString &text)
{
    // Only runs of %XX at or above %80 came from the encoding: every other
    // character, a "%" of the text's own among them, was copied as it was.
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? u - u'0'
               : u >= u'A' && u <= u'F' ? u - u'A' + 10
               : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                        : -1;
    };
    auto byteAt = [&](qsizetype i) {
        if (i + 3 > text.size() || text.at(i) != u'%')
            return -1;
        const int high = hex(text.at(i + 1)), low = hex(text.at(i + 2));
        const int b = high < 0 || low < 0 ? -1 : high * 16 + low;
        return b >= 0x80 ? b : -1;
    };
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        QByteArray bytes;
        qsizetype j = i;
        for (int b; (b = byteAt(j)) >= 0; j += 3)
            bytes.append(char(b));
        if (bytes.isEmpty()) {
            out += text.at(i++);
            continue;
        }
        // Stateless: bytes cut short count as an error, not as a wait for more.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8.decode(bytes);
        out += utf8.hasError() ? text.mid(i, j - i) : decoded;
        i = j;
    }
    return out;
}

} // namespace lanqi
