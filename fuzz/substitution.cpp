// Substitution against Qt's own replace, with a size cap taken from the input.
//
// Input: two bytes of cap (0 to 65535 characters), then UTF-8 parts separated
// by NUL bytes: the text, then search and value of each step.
#include "core/substitution.h"
#include "property.h"

namespace {

// How long the text becomes when every occurrence is replaced, counted apart
// from the code under test.
qsizetype replacedLength(const QString &text, const QString &search, const QString &value)
{
    if (search.isEmpty())
        return text.size();
    qsizetype length = text.size();
    for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, at + search.size()))
        length += value.size() - search.size();
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype cap = data[0] | (data[1] << 8);
    const QList<QByteArray> parts = fuzzBytes(data + 2, size - 2).split('\0');
    QString text = QString::fromUtf8(parts.first());
    if (text.size() > cap)
        return 0;

    QList<lanqi::Replacement> steps;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        steps.append({QString::fromUtf8(parts.at(i)), QString::fromUtf8(parts.at(i + 1))});

    const QString start = text;
    for (const auto &step : steps) {
        const QString before = text;
        const bool fits = replacedLength(text, step.search, step.value) <= cap;
        const bool replaced = lanqi::replaceAll(text, step.search, step.value, cap);
        FUZZ_REQUIRE(replaced == fits);
        if (!fits) {
            FUZZ_REQUIRE(text == before); // a refused step changes nothing
            return 0;
        }
        QString expected = before;
        if (!step.search.isEmpty())
            expected.replace(step.search, step.value, Qt::CaseSensitive);
        FUZZ_REQUIRE(text == expected);
    }
    // Below the cap all the way, the whole run gives the same text.
    FUZZ_REQUIRE(lanqi::substitute(start, steps) == text);
    return 0;
}
