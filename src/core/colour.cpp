#include "core/colour.h"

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
    return text.contains(QLatin1String("http://"), Qt::CaseInsensitive);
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

} // namespace lanqi
