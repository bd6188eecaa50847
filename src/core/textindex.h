#pragma once
// Where short texts stand in one long text, found once and kept.
//
// Reading code back into a form may try the code against hundreds of patterns
// (one for each setting of the boxes that shape the template), and the
// patterns share most of their pieces. Searched afresh, each pattern would be
// another pass over the code; here each text is looked for at most once over
// the whole long text, in one forward scan that stops as soon as a question
// is answered and goes on from there when a later question needs more. Asking
// again, from any place, is a look-up in the places already found.
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace lanqi {

class TextIndex {
public:
    // The text searched, shorter than 2^31 characters; it must outlive the
    // index and stay unchanged.
    explicit TextIndex(const QString &text);
    ~TextIndex();
    TextIndex(const TextIndex &) = delete;
    TextIndex &operator=(const TextIndex &) = delete;

    // The first place at or after from where needle starts, or -1. An empty
    // needle stands at every place from 0 to the text's length.
    qsizetype first(const QString &needle, qsizetype from);
    // The last place at or before upTo where needle starts, or -1.
    qsizetype last(const QString &needle, qsizetype upTo);
    bool at(const QString &needle, qsizetype place);

    // The same for places where needle starts and other starts offset
    // characters further on (before, for a negative offset).
    qsizetype firstPair(const QString &needle, qsizetype offset, const QString &other, qsizetype from);
    qsizetype lastPair(const QString &needle, qsizetype offset, const QString &other, qsizetype upTo);

private:
    class Scan;
    class PairScan;
    Scan &scan(const QString &needle);
    PairScan &pair(const QString &needle, qsizetype offset, const QString &other);

    const QString &m_text;
    QHash<QString, std::shared_ptr<Scan>> m_scans;
    struct PairKey {
        QString needle;
        qsizetype offset;
        QString other;
        bool operator==(const PairKey &) const = default;
        friend size_t qHash(const PairKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.needle, key.offset, key.other);
        }
    };
    QHash<PairKey, std::shared_ptr<PairScan>> m_pairs;
};

} // namespace lanqi
