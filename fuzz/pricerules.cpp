// The bundle's price boxes: reading a price out of a text, writing one, and
// the chain of writes an edit sets off.
//
// Input: UTF-8 parts separated by NUL bytes. The first five are the texts the
// boxes start with (bundle, regular, saving, price 1, price 2); each further
// part is an edit: its first byte picks the box, the rest is the new text.
#include "core/pricerules.h"
#include "property.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace lanqi;

QString withoutBlanks(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            out += c;
    return out;
}

// The number a text starts with, in the form C's own reader takes: an
// optional sign, digits, an optional point and more digits, at least one
// digit in all. Regular expressions are too slow for the fuzzer here.
QByteArray leadingNumber(const QString &text)
{
    const QString t = withoutBlanks(text);
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9')
            ++i;
        return i - from;
    };
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    qsizetype count = digits();
    if (i < t.size() && t.at(i) == u'.') {
        ++i;
        count += digits();
    }
    return count > 0 ? t.left(i).toLatin1() : QByteArray();
}

// "-" once in front, digits without a leading zero (or one zero), and a point
// only before digits that do not end in zero.
bool isPlainDecimal(const QString &text)
{
    QString t = text;
    if (t.startsWith(u'-'))
        t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    auto allDigits = [](const QString &d) {
        return std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (whole.isEmpty() || !allDigits(whole) || (whole.size() > 1 && whole.front() == u'0'))
        return false;
    return point < 0 || (!fraction.isEmpty() && allDigits(fraction) && fraction.back() != u'0');
}

void checkRead(const QString &text)
{
    const double value = readPrice(text);
    const QByteArray n = leadingNumber(text);
    if (n.isEmpty()) {
        FUZZ_REQUIRE(value == 0);
        return;
    }
    errno = 0;
    const double expected = std::strtod(n.constData(), nullptr);
    if (std::fabs(expected) < DBL_MIN) // below the normal range: read as 0 or as it is
        FUZZ_REQUIRE(value == 0 || value == expected);
    else
        FUZZ_REQUIRE(value == expected);
}

void checkFormat(double value)
{
    const auto text = formatPrice(value);
    FUZZ_REQUIRE(text.has_value() == std::isfinite(value));
    if (!text)
        return;
    // Plain decimal, no exponent, nothing trailing after the point.
    FUZZ_REQUIRE(isPlainDecimal(*text));
    // The value rounded to 15 significant digits, as printf rounds it.
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.14e", value);
    FUZZ_REQUIRE(std::strtod(text->toLatin1().constData(), nullptr) == std::strtod(rounded, nullptr));
}

// A box's text in cents, where it holds a number of at most nine digits before
// the point and two after it, which double arithmetic adds exactly.
std::optional<qint64> cents(const QString &text)
{
    QByteArray n = leadingNumber(text);
    if (n.isEmpty())
        return 0;
    const bool negative = n.startsWith('-');
    if (n.startsWith('-') || n.startsWith('+'))
        n.remove(0, 1);
    QByteArray whole = n, fraction;
    if (const qsizetype point = n.indexOf('.'); point >= 0) {
        whole = n.left(point);
        fraction = n.mid(point + 1);
    }
    while (whole.startsWith('0'))
        whole.remove(0, 1);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (whole.size() > 9 || fraction.size() > 2)
        return std::nullopt;
    const qint64 value = whole.toLongLong() * 100 + fraction.leftJustified(2, '0').toLongLong();
    return negative ? -value : value;
}

// What the boxes must say after an edit: the rule of the edited box holds, and
// the regular price's edit also reaches the saving.
void checkBoxes(const PriceTexts &texts, PriceBox edited, const PriceCascade &cascade)
{
    std::array<qint64, PriceBoxCount> c{};
    for (int i = 0; i < PriceBoxCount; ++i) {
        const auto v = cents(texts[i]);
        if (!v)
            return;
        c[i] = *v;
    }
    auto at = [&](PriceBox b) { return c[static_cast<int>(b)]; };
    switch (edited) {
    case PriceBox::Price1:
    case PriceBox::Price2:
        FUZZ_REQUIRE(at(PriceBox::Regular) == at(PriceBox::Price1) + at(PriceBox::Price2));
        if (!cascade.writes.isEmpty())
            FUZZ_REQUIRE(at(PriceBox::Saving) == at(PriceBox::Regular) - at(PriceBox::Bundle));
        break;
    case PriceBox::Bundle:
    case PriceBox::Regular: FUZZ_REQUIRE(at(PriceBox::Saving) == at(PriceBox::Regular) - at(PriceBox::Bundle)); break;
    case PriceBox::Saving: FUZZ_REQUIRE(at(PriceBox::Bundle) == at(PriceBox::Regular) - at(PriceBox::Saving)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzBytes(data, size).split('\0');
    PriceTexts texts;
    for (int i = 0; i < PriceBoxCount; ++i)
        texts[i] = QString::fromUtf8(parts.value(i));
    for (const QString &t : texts) {
        checkRead(t);
        checkFormat(readPrice(t));
    }

    for (qsizetype e = PriceBoxCount; e < parts.size(); ++e) {
        if (parts.at(e).isEmpty())
            continue;
        const auto box = static_cast<PriceBox>(static_cast<unsigned char>(parts.at(e).front()) % PriceBoxCount);
        const QString text = QString::fromUtf8(parts.at(e).mid(1));
        checkRead(text);
        const PriceTexts before = texts;
        const PriceCascade cascade = setPriceText(texts, box, text);
        if (text == priceText(before, box)) {
            FUZZ_REQUIRE(cascade.writes.isEmpty() && texts == before);
            continue;
        }
        // The chain settles by itself well before its guard.
        FUZZ_REQUIRE(cascade.writes.size() < 8);
        // A write is a written number: it reads back as itself (numbers far
        // below a cent may read back as 0).
        for (const PriceWrite &w : cascade.writes) {
            checkFormat(readPrice(w.text));
            if (std::fabs(readPrice(w.text)) >= 1e-300)
                FUZZ_REQUIRE(formatPrice(readPrice(w.text)) == w.text);
        }
        for (PriceBox b : cascade.caretToEnd)
            FUZZ_REQUIRE(b == PriceBox::Bundle || b == PriceBox::Saving);
        checkBoxes(texts, box, cascade);
    }
    return 0;
}
