#pragma once
// Colour numbers are the Windows colour value 0x00BBGGRR held as decimal text;
// templates take "#RRGGBB" with upper-case digits.
#include <QString>
#include <optional>

namespace lanqi {

struct Rgb {
    qint16 red = 0;
    qint16 green = 0;
    qint16 blue = 0;
};

Rgb splitColour(qint32 n);
QString hexDigit(int value); // "0"-"9", "A"-"F"; empty for anything else
QString composeColour(int red, int green, int blue);
QString colourToHex(qint32 n); // compose(split(n))

// Sum of hexadecimal digit values, any case; nullopt for a character that is no
// hexadecimal digit, and for a sum too large for a double. The empty text gives 0.
std::optional<double> CHex(const QString &text);

// What a decimal colour box holds when the colour can be used: a whole number
// from 0 to 16777215, blanks around it allowed. Anything else (letters, a
// fraction, a negative or too large number) gives nullopt, and the box's swatch
// and #RRGGBB box keep the last colour that could be used, so a hand-edited
// data file never turns into a colour nobody chose.
std::optional<qint32> colourNumberFromText(const QString &text);

// The link-format test: "http://" or "https://" anywhere, any case.
bool passesLinkFormat(const QString &text);

// The UTF-8 link encoding used to put an account name into link addresses:
// U+0000..U+007F unchanged, every other character as %XX per UTF-8 byte.
QString toUtf8Link(const QString &text);
// The text a link encoding came from: every %XX run read back as UTF-8.
QString fromUtf8Link(const QString &text);

} // namespace lanqi
