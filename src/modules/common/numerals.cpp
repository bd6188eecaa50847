/*
 * Spells whole numbers from 1 to 99 as Chinese numerals; any other value gives an empty string.
 */
#include "modules/common/numerals.h"

#include <QStringList>

namespace lanqi {

QString chineseNumeral(int n)
{
    // Index 0 is empty, so a zero ones digit adds nothing after 十.
    static const QStringList digits = {QString(),
                                       QStringLiteral("一"),
                                       QStringLiteral("二"),
                                       QStringLiteral("三"),
                                       QStringLiteral("四"),
                                       QStringLiteral("五"),
                                       QStringLiteral("六"),
                                       QStringLiteral("七"),
                                       QStringLiteral("八"),
                                       QStringLiteral("九")};
    if (n < 1 || n > 99)
        return {};
    if (n < 10)
        return digits.at(n);
    const int tens = n / 10, ones = n % 10;
    // A tens digit of 1 is not written: 10 gives 十, 15 gives 十五, 20 gives 二十 and 47 gives 四十七.
    return (tens > 1 ? digits.at(tens) : QString()) + QStringLiteral("十") + digits.at(ones);
}

} // namespace lanqi
