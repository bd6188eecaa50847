#pragma once
// The bundle's price arithmetic. Five boxes hang together: after any edit the
// regular price is price 1 + price 2 and the saving is regular price - bundle
// price, except that editing the saving sets the bundle price instead.
//
// A page drives this box by box as typing would: when a price box's text
// changes, ask priceRule() for the one write that change calls for, make it
// (which changes that box in turn), and stop when a write would leave a box's
// text as it is. runPriceRules() does the whole chain on plain texts.
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace lanqi {

enum class PriceBox { Bundle, Regular, Saving, Price1, Price2 };
inline constexpr int PriceBoxCount = 5;

using PriceTexts = std::array<QString, PriceBoxCount>;

inline QString &priceText(PriceTexts &texts, PriceBox box) { return texts[static_cast<int>(box)]; }
inline const QString &priceText(const PriceTexts &texts, PriceBox box) { return texts[static_cast<int>(box)]; }

// The longest leading part of the text that forms a decimal number (an
// optional sign, digits, an optional point and more digits), blanks (space,
// tab, CR, LF) ignored wherever they are; 0 when the text does not start with a
// number. "98.00 - 128.00" reads 98, "1 50" reads 150, "￥98" reads 0.
double readPrice(const QString &text);

// The shortest plain decimal form with at most 15 significant digits: no
// exponent, no leading blank, no trailing zeros ("30", "12.5", "0.2" for
// 0.3 - 0.1). Nullopt for infinity or NaN: such a sum is not written.
std::optional<QString> formatPrice(double value);

struct PriceWrite {
    PriceBox box;
    QString text;
};

// The write a change of `changed` calls for, computed from the current texts;
// nullopt when the result cannot be written. Whether the write changes
// anything is the caller's test.
std::optional<PriceWrite> priceRule(const PriceTexts &texts, PriceBox changed);

// After the change of a box is handled (including every change its write set
// off), its caret goes to the end of its text: true for the bundle price and
// the saving, which a user types into while the other one follows.
bool caretToEndAfterChange(PriceBox changed);

struct PriceCascade {
    QList<PriceWrite> writes;   // in the order made; each changed its box
    QList<PriceBox> caretToEnd; // boxes whose caret goes to the end, in order
};

// Handles a change of `changed` and every change it sets off, updating texts.
// The chain stops, too, when it comes back to a box it has been through: the
// changed box keeps its text as typed, so "99." on the way to "99.5" is not
// cut back to "99" under the user's fingers, and no box is written twice.
PriceCascade runPriceRules(PriceTexts &texts, PriceBox changed);

// Puts a text into a box as typing or an import does: only a text that differs
// from the box's own is a change, and a change runs the rules.
PriceCascade setPriceText(PriceTexts &texts, PriceBox box, const QString &text);

} // namespace lanqi
