#include "core/codematch.h"

#include "core/substitution.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace lanqi {

namespace {

// The sentinels stand for field texts while the pattern is built: characters
// of the private use area that neither the template nor any step holds.
constexpr char16_t FirstSentinel = 0xE000;
constexpr char16_t LastSentinel = 0xF8FF;

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

enum class Reading { Exact, Tolerant };

// A text as one reading compares it, with the place in the original text of
// every character kept, so values can be cut from the original.
struct Folded {
    QString text;
    std::vector<qsizetype> origin; // for text[k]; one entry more: just past the last kept character
    // Empty in the exact reading, where every character is where it was.
    qsizetype at(qsizetype k) const { return origin.empty() ? k : origin[size_t(k)]; }
};

// A template piece stands between field values except at the very start and
// end: a run of blanks at a piece's edge that meets a value is kept, as the
// same run in the code meets the value's text.
Folded fold(const QString &source, Reading reading, bool startIsEdge = true, bool endIsEdge = true)
{
    Folded out;
    if (reading == Reading::Exact) {
        out.text = source;
        return out;
    }
    const qsizetype n = source.size();
    out.text.resize(n);
    out.origin.resize(size_t(n) + 1);
    const QChar *s = source.constData();
    QChar *t = out.text.data();
    qsizetype *o = out.origin.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n;) {
        if (!isBlank(s[i])) {
            t[kept] = s[i] == u'\'' ? QChar(u'"') : s[i];
            o[kept++] = i++;
            continue;
        }
        qsizetype j = i;
        while (j < n && isBlank(s[j]))
            ++j;
        // A run touching a tag's bracket or an end of the text could as well be
        // absent; elsewhere any run reads as one blank.
        const bool vanishes = (i == 0 && startIsEdge) || (j == n && endIsEdge) || (i > 0 && s[i - 1] == u'>')
                              || (j < n && s[j] == u'<');
        if (!vanishes) {
            t[kept] = u' ';
            o[kept++] = i;
        }
        i = j;
    }
    o[kept] = kept > 0 ? o[kept - 1] + 1 : 0;
    out.text.truncate(kept);
    out.origin.resize(size_t(kept) + 1);
    return out;
}

// Knuth-Morris-Pratt: finding a piece never looks at a character of the code
// twice, whatever the code holds.
class Finder {
public:
    explicit Finder(const QString &needle)
        : m_needle(needle)
        , m_fail(size_t(needle.size()), 0)
    {
        const QChar *p = m_needle.constData();
        qsizetype *fail = m_fail.data();
        for (qsizetype i = 1, k = 0; i < m_needle.size(); ++i) {
            while (k > 0 && p[i] != p[k])
                k = fail[k - 1];
            if (p[i] == p[k])
                ++k;
            fail[i] = k;
        }
    }

    // The first occurrence at or after from, or -1.
    qsizetype find(const QString &hay, qsizetype from) const
    {
        const qsizetype m = m_needle.size();
        if (m == 0)
            return from <= hay.size() ? from : -1;
        const QChar *p = m_needle.constData();
        const QChar *h = hay.constData();
        const qsizetype *fail = m_fail.data();
        const qsizetype n = hay.size();
        for (qsizetype i = from, k = 0; i < n; ++i) {
            while (k > 0 && h[i] != p[k])
                k = fail[k - 1];
            if (h[i] == p[k])
                ++k;
            if (k == m)
                return i - m + 1;
        }
        return -1;
    }

private:
    QString m_needle;
    std::vector<qsizetype> m_fail;
};

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

QString excerptAt(const QString &piece, qsizetype from)
{
    constexpr qsizetype Length = 30;
    QString out = piece.mid(from, Length).simplified();
    if (from + Length < piece.size())
        out += u'…';
    return out;
}

int lineAt(const QString &code, qsizetype offset)
{
    int line = 1;
    const QChar *c = code.constData();
    offset = std::min(offset, code.size());
    for (qsizetype i = 0; i < offset; ++i)
        if (c[i] == u'\n' || (c[i] == u'\r' && (i + 1 >= code.size() || c[i + 1] != u'\n')))
            ++line;
    return line;
}

QString trimmedStart(const QString &text)
{
    qsizetype k = 0;
    while (k < text.size() && isBlank(text.at(k)))
        ++k;
    return text.mid(k);
}

QString trimmedEnd(const QString &text)
{
    qsizetype k = text.size();
    while (k > 0 && isBlank(text.at(k - 1)))
        --k;
    return text.left(k);
}

CodeMatch matchOnce(const CodePattern &pattern, const QString &code, Reading reading)
{
    CodeMatch result;
    const Folded c = fold(code, reading);
    const qsizetype n = c.text.size();
    const qsizetype k = pattern.pieces.size();
    QList<Folded> pieces;
    pieces.reserve(k);
    for (qsizetype i = 0; i < k; ++i)
        pieces.append(fold(pattern.pieces.at(i), reading, i == 0, i == k - 1));

    auto fieldBefore = [&](qsizetype piece) { return piece > 0 ? pattern.slots.at(piece - 1) : QString(); };
    auto fieldAfter = [&](qsizetype piece) { return piece < k - 1 ? pattern.slots.at(piece) : QString(); };
    auto noMatch = [&](qsizetype piece, qsizetype pieceOffset, qsizetype codeOffset) {
        result.status = CodeMatch::Status::NoMatch;
        result.piece = int(piece);
        result.fieldBefore = fieldBefore(piece);
        result.fieldAfter = fieldAfter(piece);
        // From the tag the first unmatched character stands in, if it is near.
        const QString &original = pattern.pieces.at(piece);
        qsizetype from = pieces.at(piece).at(std::min(pieceOffset, pieces.at(piece).text.size()));
        if (const qsizetype tag = original.lastIndexOf(u'<', std::min(from, original.size() - 1));
            tag >= 0 && from - tag <= 40)
            from = tag;
        result.excerpt = excerptAt(original, from);
        result.codeLine = lineAt(code, c.at(std::min(codeOffset, n)));
        return result;
    };

    // The first piece starts the code.
    const QString &first = pieces.first().text;
    qsizetype same = 0;
    while (same < first.size() && same < n && first.at(same) == c.text.at(same))
        ++same;
    if (same < first.size())
        return noMatch(0, same, same);
    if (k == 1) {
        if (n != first.size()) {
            result.atEnd = true;
            return noMatch(0, first.size(), first.size());
        }
        result.status = CodeMatch::Status::Matched;
        return result;
    }

    // From the front, each piece as early as it can stand; the last piece ends
    // the code.
    QList<qsizetype> front(k, 0);
    qsizetype cursor = first.size();
    auto fixedLength = [&](qsizetype slot) { return pattern.lengths.value(pattern.slots.at(slot), -1); };
    auto standsAt = [&](qsizetype piece, qsizetype at) {
        const QString &text = pieces.at(piece).text;
        return at >= 0 && at + text.size() <= n && QStringView(c.text).mid(at, text.size()) == text;
    };
    // Where the field after a piece has a fixed length, the next piece must
    // stand right after it: a place that leaves no room for that is passed by.
    auto nextFits = [&](qsizetype piece, qsizetype at) {
        const qsizetype length = fixedLength(piece);
        if (length < 0)
            return true;
        const qsizetype next = at + pieces.at(piece).text.size() + length;
        return piece + 1 == k - 1 ? next == n - pieces.last().text.size() : standsAt(piece + 1, next);
    };
    auto previousFits = [&](qsizetype piece, qsizetype at) {
        const qsizetype length = fixedLength(piece - 1);
        if (length < 0)
            return true;
        const qsizetype previous = at - length - pieces.at(piece - 1).text.size();
        return piece - 1 == 0 ? previous == 0 : standsAt(piece - 1, previous);
    };
    for (qsizetype i = 1; i < k - 1; ++i) {
        qsizetype at;
        if (const qsizetype length = fixedLength(i - 1); length >= 0) {
            at = standsAt(i, cursor + length) ? cursor + length : -1;
        } else {
            const Finder finder(pieces.at(i).text);
            at = finder.find(c.text, cursor);
            while (at >= 0 && !nextFits(i, at))
                at = finder.find(c.text, at + 1);
        }
        if (at < 0)
            return noMatch(i, 0, cursor);
        front[i] = at;
        cursor = at + pieces.at(i).text.size();
    }
    const QString &last = pieces.last().text;
    front[k - 1] = n - last.size();
    const qsizetype lastLength = fixedLength(k - 2);
    if (front[k - 1] < cursor || QStringView(c.text).mid(front[k - 1]) != last
        || (lastLength >= 0 && front[k - 1] != cursor + lastLength)) {
        result.atEnd = true;
        return noMatch(k - 1, 0, cursor);
    }

    // From the back, each piece as late as it can stand. Every reading of the
    // code places each piece between these two; where they agree there is one.
    const QString back = reversed(c.text);
    QList<qsizetype> rear(front);
    for (qsizetype i = k - 2; i >= 1; --i) {
        const qsizetype size = pieces.at(i).text.size();
        if (const qsizetype length = fixedLength(i); length >= 0) {
            const qsizetype at = rear[i + 1] - length - size;
            rear[i] = standsAt(i, at) ? at : front[i];
            continue;
        }
        const Finder finder(reversed(pieces.at(i).text));
        qsizetype at = finder.find(back, n - rear[i + 1]);
        while (at >= 0 && !previousFits(i, n - at - size))
            at = finder.find(back, at + 1);
        rear[i] = at < 0 ? front[i] : n - at - size; // never absent: the front placement fits
    }
    for (qsizetype i = 1; i < k - 1; ++i) {
        if (rear[i] != front[i]) {
            result.status = CodeMatch::Status::Ambiguous;
            result.piece = int(i);
            result.fieldBefore = fieldBefore(i);
            result.fieldAfter = fieldAfter(i);
            result.excerpt = excerptAt(pattern.pieces.at(i), 0);
            result.codeLine = lineAt(code, c.at(front[i]));
            return result;
        }
    }

    // The values, cut from the original code between their pieces.
    QHash<QString, QString> compared;
    for (qsizetype s = 0; s < k - 1; ++s) {
        const qsizetype pieceEnd = front[s] + pieces.at(s).text.size();
        const qsizetype from = pieceEnd > front[s] ? c.at(pieceEnd - 1) + 1 : c.at(front[s]);
        const qsizetype to = c.at(front[s + 1]);
        QString value = code.mid(from, std::max<qsizetype>(0, to - from));
        if (reading == Reading::Tolerant) {
            const QString &before = pattern.pieces.at(s);
            const QString &after = pattern.pieces.at(s + 1);
            if (!before.isEmpty() && isBlank(before.back()))
                value = trimmedStart(value);
            if (!after.isEmpty() && isBlank(after.front()))
                value = trimmedEnd(value);
        }
        const QString &field = pattern.slots.at(s);
        const QString key = fold(value, reading).text;
        if (auto it = compared.constFind(field); it != compared.cend()) {
            if (*it != key) {
                result.status = CodeMatch::Status::Inconsistent;
                result.fieldBefore = field;
                result.codeLine = lineAt(code, from);
                result.values.clear();
                return result;
            }
            continue;
        }
        compared.insert(field, key);
        result.values.insert(field, value);
    }
    result.status = CodeMatch::Status::Matched;
    return result;
}

} // namespace

CodePattern buildPattern(const QString &templateText, const QList<PatternStep> &steps)
{
    QSet<char16_t> taken;
    auto take = [&taken](const QString &text) {
        for (QChar ch : text)
            if (ch.unicode() >= FirstSentinel && ch.unicode() <= LastSentinel)
                taken.insert(ch.unicode());
    };
    take(templateText);
    for (const auto &s : steps) {
        take(s.search);
        take(s.fixed);
    }

    QHash<QString, QChar> sentinelOf;
    QHash<char16_t, QString> fieldOf;
    char16_t next = FirstSentinel;
    QList<Replacement> replacements;
    for (const auto &s : steps) {
        if (s.field.isEmpty()) {
            replacements.append({s.search, s.fixed});
            continue;
        }
        if (!sentinelOf.contains(s.field)) {
            while (taken.contains(next))
                ++next;
            Q_ASSERT(next <= LastSentinel);
            sentinelOf.insert(s.field, QChar(next));
            fieldOf.insert(next, s.field);
            ++next;
        }
        replacements.append({s.search, QString(sentinelOf.value(s.field))});
    }

    // Each field stands as one character, so the marked text is never larger
    // than the template with its fixed texts in: the size cap cannot refuse it.
    const QString marked = substitute(templateText, replacements).value_or(QString());
    CodePattern pattern;
    QString piece;
    for (QChar ch : marked) {
        if (auto it = fieldOf.constFind(ch.unicode()); it != fieldOf.cend()) {
            pattern.pieces.append(piece);
            pattern.slots.append(*it);
            piece.clear();
        } else {
            piece.append(ch);
        }
    }
    pattern.pieces.append(piece);
    return pattern;
}

CodeMatch matchCode(const CodePattern &pattern, const QString &code)
{
    auto settled = [](const CodeMatch &m) {
        return m.status == CodeMatch::Status::Matched || m.status == CodeMatch::Status::Ambiguous;
    };
    CodeMatch exact = matchOnce(pattern, code, Reading::Exact);
    if (settled(exact))
        return exact;
    // A paste or a file often brings blank lines around the code.
    qsizetype from = 0, to = code.size();
    while (from < to && isBlank(code.at(from)))
        ++from;
    while (to > from && isBlank(code.at(to - 1)))
        --to;
    if (from > 0 || to < code.size()) {
        exact = matchOnce(pattern, code.mid(from, to - from), Reading::Exact);
        if (settled(exact)) {
            exact.codeLine += lineAt(code, from) - 1;
            return exact;
        }
    }
    return matchOnce(pattern, code, Reading::Tolerant);
}

} // namespace lanqi
