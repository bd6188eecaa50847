#include "core/textindex.h"

#include <algorithm>
#include <limits>

namespace lanqi {

// One needle: a Knuth-Morris-Pratt scan over the text that never reads a
// character twice, and the places it has found so far. Every place p with
// p + needle length <= m_next is decided.
class TextIndex::Scan {
public:
    Scan(const QString &text, const QString &needle)
        : m_text(text)
        , m_needle(needle)
        , m_fail(size_t(needle.size()), 0)
    {
        const QChar *p = m_needle.constData();
        for (qsizetype i = 1, k = 0; i < m_needle.size(); ++i) {
            while (k > 0 && p[i] != p[k])
                k = m_fail[size_t(k - 1)];
            if (p[i] == p[k])
                ++k;
            m_fail[size_t(i)] = k;
        }
    }

    qsizetype size() const { return m_needle.size(); }

    qsizetype first(qsizetype from)
    {
        from = std::max<qsizetype>(from, 0);
        if (const auto it = std::lower_bound(m_found.cbegin(), m_found.cend(), from); it != m_found.cend())
            return *it;
        while (readOn(m_text.size(), true))
            if (m_found.back() >= from)
                return m_found.back();
        return -1;
    }

    qsizetype last(qsizetype upTo)
    {
        if (upTo < 0)
            return -1;
        readOn(upTo + size(), false);
        const auto it = std::upper_bound(m_found.cbegin(), m_found.cend(), upTo);
        return it == m_found.cbegin() ? -1 : *(it - 1);
    }

    bool at(qsizetype place)
    {
        if (place < 0 || place + size() > m_text.size())
            return false;
        readOn(place + size(), false);
        return std::binary_search(m_found.cbegin(), m_found.cend(), place);
    }

    // The i-th place found, reading on for it; -1 when there is none.
    qsizetype found(size_t i)
    {
        while (m_found.size() <= i)
            if (!readOn(m_text.size(), true))
                return -1;
        return m_found[i];
    }

private:
    // Reads the text on up to limit (exclusive), or only to the next place
    // found when asked; true when a place was found.
    bool readOn(qsizetype limit, bool stopAtPlace)
    {
        const qsizetype m = size();
        limit = std::min(limit, m_text.size());
        const QChar *h = m_text.constData();
        const QChar *p = m_needle.constData();
        bool any = false;
        while (m_next < limit) {
            const QChar c = h[m_next++];
            while (m_k > 0 && c != p[m_k])
                m_k = m_fail[size_t(m_k - 1)];
            if (c == p[m_k])
                ++m_k;
            if (m_k == m) {
                m_found.push_back(qint32(m_next - m));
                m_k = m_fail[size_t(m - 1)];
                any = true;
                if (stopAtPlace)
                    return true;
            }
        }
        return any;
    }

    const QString &m_text;
    const QString m_needle;
    std::vector<qsizetype> m_fail;
    qsizetype m_next = 0; // the next character of the text to read
    qsizetype m_k = 0;    // characters of the needle matched before m_next
    // Places as 32-bit numbers: a needle of one repeated character over a
    // text of the same keeps one for every character.
    std::vector<qint32> m_found;
};

// Places where one needle starts and another stands a fixed offset away:
// the first needle's places taken in order, each checked once.
class TextIndex::PairScan {
public:
    PairScan(Scan &needle, qsizetype offset, Scan &other)
        : m_needle(needle)
        , m_offset(offset)
        , m_other(other)
    { }

    qsizetype first(qsizetype from)
    {
        if (const auto it = std::lower_bound(m_found.cbegin(), m_found.cend(), from); it != m_found.cend())
            return *it;
        for (qsizetype p = m_needle.found(m_taken); p >= 0; p = m_needle.found(m_taken))
            if (take(p) && p >= from)
                return p;
        return -1;
    }

    qsizetype last(qsizetype upTo)
    {
        // Every place of the needle up to upTo, each taken in.
        m_needle.last(upTo);
        for (qsizetype p = m_needle.found(m_taken); p >= 0 && p <= upTo; p = m_needle.found(m_taken))
            take(p);
        const auto it = std::upper_bound(m_found.cbegin(), m_found.cend(), upTo);
        return it == m_found.cbegin() ? -1 : *(it - 1);
    }

private:
    bool take(qsizetype p)
    {
        ++m_taken;
        if (!m_other.at(p + m_offset))
            return false;
        m_found.push_back(qint32(p));
        return true;
    }

    Scan &m_needle;
    const qsizetype m_offset;
    Scan &m_other;
    size_t m_taken = 0; // the needle's places checked so far
    std::vector<qint32> m_found;
};

TextIndex::TextIndex(const QString &text)
    : m_text(text)
{
    Q_ASSERT(text.size() < std::numeric_limits<qint32>::max());
}

TextIndex::~TextIndex() = default;

TextIndex::Scan &TextIndex::scan(const QString &needle)
{
    auto it = m_scans.find(needle);
    if (it == m_scans.end())
        it = m_scans.insert(needle, std::make_shared<Scan>(m_text, needle));
    return **it;
}

TextIndex::PairScan &TextIndex::pair(const QString &needle, qsizetype offset, const QString &other)
{
    const PairKey key{needle, offset, other};
    auto it = m_pairs.find(key);
    if (it == m_pairs.end())
        it = m_pairs.insert(key, std::make_shared<PairScan>(scan(needle), offset, scan(other)));
    return **it;
}

qsizetype TextIndex::first(const QString &needle, qsizetype from)
{
    if (needle.isEmpty())
        return from <= m_text.size() ? std::max<qsizetype>(from, 0) : -1;
    return scan(needle).first(from);
}

qsizetype TextIndex::last(const QString &needle, qsizetype upTo)
{
    if (needle.isEmpty())
        return upTo >= 0 ? std::min(upTo, m_text.size()) : -1;
    return scan(needle).last(upTo);
}

bool TextIndex::at(const QString &needle, qsizetype place)
{
    if (needle.isEmpty())
        return place >= 0 && place <= m_text.size();
    return scan(needle).at(place);
}

qsizetype TextIndex::firstPair(const QString &needle, qsizetype offset, const QString &other, qsizetype from)
{
    // An empty text stands at every place of the text and after its end.
    const qsizetype n = m_text.size();
    if (needle.isEmpty()) {
        const qsizetype q = first(other, std::max<qsizetype>(from, 0) + offset);
        return q >= 0 && q - offset <= n ? q - offset : -1;
    }
    if (other.isEmpty()) {
        const qsizetype p = first(needle, std::max(from, -offset));
        return p >= 0 && p + offset <= n ? p : -1;
    }
    return pair(needle, offset, other).first(from);
}

qsizetype TextIndex::lastPair(const QString &needle, qsizetype offset, const QString &other, qsizetype upTo)
{
    const qsizetype n = m_text.size();
    if (needle.isEmpty()) {
        const qsizetype q = last(other, std::min(upTo, n) + offset);
        return q >= 0 && q - offset >= 0 ? q - offset : -1;
    }
    if (other.isEmpty()) {
        const qsizetype p = last(needle, std::min(upTo, n - offset));
        return p >= 0 && p + offset >= 0 ? p : -1;
    }
    return pair(needle, offset, other).last(upTo);
}

} // namespace lanqi
