#include "core/pricerules.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lanqi {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

double readPrice(const QString &text)
{
    std::string number;
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        const char16_t u = c.unicode();
        if ((u == u'+' || u == u'-') && number.empty()) {
            number += char(u);
        } else if (u >= u'0' && u <= u'9') {
            number += char(u);
            digits = true;
        } else if (u == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (number.front() == '+')
        number.erase(0, 1);
    double value = 0;
    // Locale-free, so a decimal comma in the user's locale changes nothing.
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for a double (written as nothing) or too small (zero).
        const auto start = number.find_first_not_of("-0");
        const bool large = start != std::string::npos && number[start] != '.';
        return large ? (number.front() == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
    }
    return value;
}

std::optional<QString> formatPrice(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // d.dddddddddddddde±x: the value rounded to 15 significant digits.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);
    const auto e = s.find('e');
    const bool negative = s.front() == '-';
    std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    mantissa.erase(1, 1); // the point
    const int exponent = std::stoi(s.substr(e + 1));
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out;
    if (exponent < 0) {
        out = "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    } else if (size_t(exponent) + 1 >= mantissa.size()) {
        out = mantissa + std::string(size_t(exponent) + 1 - mantissa.size(), '0');
    } else {
        out = mantissa.substr(0, size_t(exponent) + 1) + '.' + mantissa.substr(size_t(exponent) + 1);
    }
    if (negative)
        out.insert(0, 1, '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<PriceWrite> priceRule(const PriceTexts &texts, PriceBox changed)
{
    auto read = [&](PriceBox b) { return readPrice(priceText(texts, b)); };
    PriceBox target;
    double value;
    switch (changed) {
    case PriceBox::Bundle:
    case PriceBox::Regular:
        target = PriceBox::Saving;
        value = read(PriceBox::Regular) - read(PriceBox::Bundle);
        break;
    case PriceBox::Saving:
        target = PriceBox::Bundle;
        value = read(PriceBox::Regular) - read(PriceBox::Saving);
        break;
    case PriceBox::Price1:
    case PriceBox::Price2:
        target = PriceBox::Regular;
        value = read(PriceBox::Price1) + read(PriceBox::Price2);
        break;
    default: return std::nullopt;
    }
    const auto text = formatPrice(value);
    if (!text)
        return std::nullopt;
    return PriceWrite{target, *text};
}

bool caretToEndAfterChange(PriceBox changed) { return changed == PriceBox::Bundle || changed == PriceBox::Saving; }

PriceCascade runPriceRules(PriceTexts &texts, PriceBox changed)
{
    PriceCascade cascade;
    QList<PriceBox> handled{changed};
    for (PriceBox box = changed;;) {
        const auto write = priceRule(texts, box);
        if (!write || priceText(texts, write->box) == write->text)
            break;
        // Back at a box the chain has been through. With exact sums the write
        // would give that box the number it already reads; beyond 15 digits
        // each round trip through the 15-digit form moves the saving and the
        // bundle a step further, and they would creep on and on.
        if (handled.contains(write->box))
            break;
        priceText(texts, write->box) = write->text;
        cascade.writes.append(*write);
        box = write->box;
        handled.append(box);
    }
    // Each handler places its caret after the changes it set off returned, so
    // the innermost box comes first.
    for (auto it = handled.crbegin(); it != handled.crend(); ++it)
        if (caretToEndAfterChange(*it))
            cascade.caretToEnd.append(*it);
    return cascade;
}

PriceCascade setPriceText(PriceTexts &texts, PriceBox box, const QString &text)
{
    if (priceText(texts, box) == text)
        return {};
    priceText(texts, box) = text;
    return runPriceRules(texts, box);
}

} // namespace lanqi
