#include "core/codematch.h"

#include "core/substitution.h"
#include "core/textindex.h"

#include <QSet>
#include <algorithm>
#include <unordered_map>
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

// Some thirty characters of a piece from a place, blanks at either end left
// out, to quote in a message; empty only where the piece holds nothing else.
constexpr qsizetype ExcerptLength = 30;

QString excerptAt(const QString &piece, qsizetype from)
{
    while (from < piece.size() && isBlank(piece.at(from)))
        ++from;
    QString out = piece.mid(from, ExcerptLength).simplified();
    if (!out.isEmpty() && from + ExcerptLength < piece.size())
        out += u'…';
    return out;
}

// The last characters before to, as excerptAt gives the first ones.
QString excerptBefore(const QString &piece, qsizetype to)
{
    while (to > 0 && isBlank(piece.at(to - 1)))
        --to;
    const qsizetype from = std::max<qsizetype>(0, to - ExcerptLength);
    QString out = piece.mid(from, to - from).simplified();
    if (!out.isEmpty() && from > 0)
        out.prepend(u'…');
    return out;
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

// The code as one reading compares it, with what that reading has learnt of
// where the pieces of the patterns tried so far stand in it.
struct ReadText {
    ReadText(const QString &code, qsizetype from, qsizetype to, Reading reading)
        : reading(reading)
        , base(from)
        , folded(fold(code.mid(from, to - from), reading))
        , index(folded.text)
    { }
    ReadText(const ReadText &) = delete;
    ReadText &operator=(const ReadText &) = delete;

    // A piece of a pattern as this reading compares it, folded once for all
    // the patterns that hold it; starts and ends: the piece is at the
    // template's start or end.
    const Folded &piece(const QString &text, bool starts, bool ends)
    {
        auto &folds = m_pieces[(starts ? 2 : 0) + (ends ? 1 : 0)];
        auto it = folds.find(text);
        if (it == folds.end())
            it = folds.emplace(text, fold(text, reading, starts, ends)).first;
        return it->second;
    }

    const Reading reading;
    const qsizetype base; // where the text read starts in the code
    const Folded folded;
    TextIndex index; // over folded.text

private:
    std::unordered_map<QString, Folded> m_pieces[4];
};

// Line numbers of places in the code, from the places of its line breaks
// (a CR LF counts at its LF), found on the first question.
class Lines {
public:
    explicit Lines(const QString &code)
        : m_code(code)
    { }

    int at(qsizetype offset)
    {
        if (!m_found) {
            const QChar *c = m_code.constData();
            const qsizetype n = m_code.size();
            for (qsizetype i = 0; i < n; ++i)
                if (c[i] == u'\n' || (c[i] == u'\r' && (i + 1 >= n || c[i + 1] != u'\n')))
                    m_breaks.push_back(i);
            m_found = true;
        }
        const auto before = std::lower_bound(m_breaks.cbegin(), m_breaks.cend(), std::min(offset, m_code.size()));
        return 1 + int(before - m_breaks.cbegin());
    }

private:
    const QString &m_code;
    std::vector<qsizetype> m_breaks;
    bool m_found = false;
};

CodeMatch matchOnce(const CodePattern &pattern, const QString &code, ReadText &read, Lines &lines)
{
    CodeMatch result;
    const Reading reading = read.reading;
    const Folded &c = read.folded;
    TextIndex &index = read.index;
    const qsizetype n = c.text.size();
    const qsizetype k = pattern.pieces.size();
    // The pieces folded as they are needed: code that fails early costs little.
    std::vector<const Folded *> folded(size_t(k), nullptr);
    auto folds = [&](qsizetype i) -> const Folded & {
        if (!folded[size_t(i)])
            folded[size_t(i)] = &read.piece(pattern.pieces.at(i), i == 0, i == k - 1);
        return *folded[size_t(i)];
    };
    // A place in the text read as a place in the code.
    auto inCode = [&](qsizetype at) { return read.base + c.at(std::min(at, n)); };

    auto fieldBefore = [&](qsizetype piece) { return piece > 0 ? pattern.slots.at(piece - 1) : QString(); };
    auto fieldAfter = [&](qsizetype piece) { return piece < k - 1 ? pattern.slots.at(piece) : QString(); };
    auto noMatch = [&](qsizetype piece, qsizetype pieceOffset, qsizetype codeOffset) {
        result.status = CodeMatch::Status::NoMatch;
        result.piece = int(piece);
        result.fieldBefore = fieldBefore(piece);
        result.fieldAfter = fieldAfter(piece);
        // From the tag the first unmatched character stands in, if it is near.
        const QString &original = pattern.pieces.at(piece);
        qsizetype from = folds(piece).at(std::min(pieceOffset, folds(piece).text.size()));
        if (const qsizetype tag = original.lastIndexOf(u'<', std::min(from, original.size() - 1));
            tag >= 0 && from - tag <= 40)
            from = tag;
        result.excerpt = excerptAt(original, from);
        result.codeLine = lines.at(inCode(codeOffset));
        return result;
    };

    // The first piece starts the code.
    const QString &first = folds(0).text;
    qsizetype same = 0;
    while (same < first.size() && same < n && first.at(same) == c.text.at(same))
        ++same;
    if (same < first.size())
        return noMatch(0, same, same);
    if (k == 1) {
        if (n != first.size()) {
            result.atEnd = true;
            noMatch(0, first.size(), first.size());
            // The code goes on past the template: quote how the template ends.
            result.excerpt = excerptBefore(pattern.pieces.first(), pattern.pieces.first().size());
            return result;
        }
        result.status = CodeMatch::Status::Matched;
        return result;
    }

    auto fixedLength = [&](qsizetype slot) { return pattern.lengths.value(pattern.slots.at(slot), -1); };
    const QString &last = folds(k - 1).text;
    // Where the field after a piece has a fixed length, the next piece must
    // stand right after it: a place that leaves no room for that is passed
    // by. The first place at or after from where piece i fits so.
    auto firstFitting = [&](qsizetype i, qsizetype from) -> qsizetype {
        const QString &text = folds(i).text;
        const qsizetype length = fixedLength(i);
        if (length < 0)
            return index.first(text, from);
        const qsizetype offset = text.size() + length;
        if (i + 1 == k - 1) {
            // The last piece ends the code: one place fits.
            const qsizetype at = n - last.size() - offset;
            return at >= from && index.at(text, at) ? at : -1;
        }
        return index.firstPair(text, offset, folds(i + 1).text, from);
    };
    // The same from the other side: the last place at or before upTo where
    // piece i fits after the piece before it.
    auto lastFitting = [&](qsizetype i, qsizetype upTo) -> qsizetype {
        const QString &text = folds(i).text;
        const qsizetype length = fixedLength(i - 1);
        if (length < 0)
            return index.last(text, upTo);
        const qsizetype offset = folds(i - 1).text.size() + length;
        if (i - 1 == 0)
            return offset <= upTo && index.at(text, offset) ? offset : -1;
        return index.lastPair(text, -offset, folds(i - 1).text, upTo);
    };

    // From the front, each piece as early as it can stand; the last piece ends
    // the code.
    QList<qsizetype> front(k, 0);
    qsizetype cursor = first.size();
    for (qsizetype i = 1; i < k - 1; ++i) {
        qsizetype at;
        if (const qsizetype length = fixedLength(i - 1); length >= 0)
            at = index.at(folds(i).text, cursor + length) ? cursor + length : -1;
        else
            at = firstFitting(i, cursor);
        if (at < 0)
            return noMatch(i, 0, cursor);
        front[i] = at;
        cursor = at + folds(i).text.size();
    }
    front[k - 1] = n - last.size();
    const qsizetype lastLength = fixedLength(k - 2);
    if (front[k - 1] < cursor || QStringView(c.text).mid(front[k - 1]) != last
        || (lastLength >= 0 && front[k - 1] != cursor + lastLength)) {
        result.atEnd = true;
        return noMatch(k - 1, 0, cursor);
    }

    // From the back, each piece as late as it can stand. Every reading of the
    // code places each piece between these two; where they agree there is one.
    QList<qsizetype> rear(front);
    for (qsizetype i = k - 2; i >= 1; --i) {
        const qsizetype size = folds(i).text.size();
        if (const qsizetype length = fixedLength(i); length >= 0) {
            const qsizetype at = rear[i + 1] - length - size;
            rear[i] = index.at(folds(i).text, at) ? at : front[i];
            continue;
        }
        const qsizetype at = lastFitting(i, rear[i + 1] - size);
        rear[i] = at < 0 ? front[i] : at; // never absent: the front placement fits
    }
    for (qsizetype i = 1; i < k - 1; ++i) {
        if (rear[i] != front[i]) {
            result.status = CodeMatch::Status::Ambiguous;
            result.piece = int(i);
            result.fieldBefore = fieldBefore(i);
            result.fieldAfter = fieldAfter(i);
            result.excerpt = excerptAt(pattern.pieces.at(i), 0);
            result.codeLine = lines.at(inCode(front[i]));
            return result;
        }
    }

    // The values, cut from the original code between their pieces.
    QHash<QString, QString> compared;
    for (qsizetype s = 0; s < k - 1; ++s) {
        const qsizetype pieceEnd = front[s] + folds(s).text.size();
        const qsizetype from = pieceEnd > front[s] ? c.at(pieceEnd - 1) + 1 : c.at(front[s]);
        const qsizetype to = c.at(front[s + 1]);
        QString value = code.mid(read.base + from, std::max<qsizetype>(0, to - from));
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
                result.codeLine = lines.at(read.base + from);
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
    // Cut at the sentinels; a character of the range that stands for no
    // field is the template's own.
    std::vector<const QString *> fieldAt(size_t(next - FirstSentinel), nullptr);
    for (auto it = fieldOf.cbegin(); it != fieldOf.cend(); ++it)
        fieldAt[size_t(it.key() - FirstSentinel)] = &it.value();
    CodePattern pattern;
    const QChar *c = marked.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (u < FirstSentinel || u >= next || !fieldAt[size_t(u - FirstSentinel)])
            continue;
        pattern.pieces.append(marked.mid(start, i - start));
        pattern.slots.append(*fieldAt[size_t(u - FirstSentinel)]);
        start = i + 1;
    }
    pattern.pieces.append(marked.mid(start));
    return pattern;
}

struct CodeReader::State {
    explicit State(const QString &code)
        : code(code)
        , lines(this->code)
    {
        while (from < to && isBlank(code.at(from)))
            ++from;
        while (to > from && isBlank(code.at(to - 1)))
            --to;
    }

    // Each reading is made on the first pattern that needs it.
    ReadText &read(std::unique_ptr<ReadText> &text, qsizetype start, qsizetype end, Reading reading)
    {
        if (!text)
            text = std::make_unique<ReadText>(code, start, end, reading);
        return *text;
    }

    const QString code;
    Lines lines;
    qsizetype from = 0, to = code.size(); // the code without blanks around it
    std::unique_ptr<ReadText> exact, trimmed, tolerant;
};

CodeReader::CodeReader(const QString &code)
    : m(std::make_unique<State>(code))
{ }

CodeReader::~CodeReader() = default;

CodeMatch CodeReader::match(const CodePattern &pattern)
{
    auto settled = [](const CodeMatch &m) {
        return m.status == CodeMatch::Status::Matched || m.status == CodeMatch::Status::Ambiguous;
    };
    const QString &code = m->code;
    CodeMatch exact = matchOnce(pattern, code, m->read(m->exact, 0, code.size(), Reading::Exact), m->lines);
    if (settled(exact))
        return exact;
    // A paste or a file often brings blank lines around the code.
    if (m->from > 0 || m->to < code.size()) {
        exact = matchOnce(pattern, code, m->read(m->trimmed, m->from, m->to, Reading::Exact), m->lines);
        if (settled(exact))
            return exact;
    }
    return matchOnce(pattern, code, m->read(m->tolerant, 0, code.size(), Reading::Tolerant), m->lines);
}

CodeMatch matchCode(const CodePattern &pattern, const QString &code) { return CodeReader(code).match(pattern); }

} // namespace lanqi
