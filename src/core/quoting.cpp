/*
 * Builds the quoted form of a value for a message. Characters are copied one by one up to
 * QuotedChars, with unprintable ones replaced, and a cut value is marked with an ellipsis.
 */
#include "core/quoting.h"

namespace lanqi {

QString quoteValue(const QString &value)
{
    QString shown;
    const qsizetype n = std::min<qsizetype>(value.size(), QuotedChars);
    shown.reserve(n + 3);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c == QChar(0))
            shown += QChar(0x2400); // ␀
        else if (c == u'\n' || c == u'\r')
            shown += QChar(0x21B5); // ↵
        else if (c.category() == QChar::Other_Control)
            shown += QChar(0x00B7);
        else
            shown += c;
    }
    // A surrogate pair cut in two would show as a broken character.
    if (n < value.size() && !shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    if (n < value.size())
        shown += QChar(0x2026); // …
    return u'“' + shown + u'”';
}

} // namespace lanqi
