// Reading field texts back out of generated code.
//
// Input: a repeat count byte, a flags byte (bit 0: fields have the fixed
// length of their value), then UTF-8 parts separated by NUL bytes: the
// template, steps of three parts (search, field, value; an empty field makes
// the value the step's fixed text), and last a piece of code, matched
// repeated that many times.
//
// Four things are checked. Code generated from the steps with values that
// share no character with the template reads back to exactly those values.
// Any reading the matcher gives puts the template's literal pieces and the
// values it found back together into the code. The work stays linear in the
// code, measured in CPU time so a busy machine does not count. And a reader
// that matched one pattern answers the next as a fresh match would.
#include "core/codematch.h"
#include "core/substitution.h"
#include "property.h"

#include <QSet>
#include <algorithm>
#include <ctime>

namespace {

using namespace lanqi;

constexpr qsizetype MaxCode = 1 << 14;
constexpr int MaxSteps = 24;

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// What the tolerant reading cannot tell apart taken out: blanks, and the
// difference of ' and ".
QString loose(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!isBlank(c))
            out += c == u'\'' ? QChar(u'"') : c;
    return out;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

CodeMatch timedMatch(const CodePattern &pattern, const QString &code)
{
    // The pattern, not the template: steps can make a short template long.
    qsizetype patternSize = pattern.slots.size();
    for (const QString &piece : pattern.pieces)
        patternSize += piece.size();
    // Some tens of nanoseconds a character is the real cost, sanitizers
    // included; a search that starts again at every place costs a multiple.
    const double bound = 0.05 + 1e-6 * double(code.size() + patternSize);
    CodeMatch m;
    // The best of three: the allocator now and then spends a while on its
    // own bookkeeping in the middle of one run, a slow matcher is slow always.
    double fastest = bound;
    for (int run = 0; run < 3 && fastest >= bound; ++run) {
        const double start = cpuSeconds();
        m = matchCode(pattern, code);
        fastest = std::min(fastest, cpuSeconds() - start);
    }
    FUZZ_REQUIRE(fastest < bound);
    return m;
}

// The pieces and the values put back together, in the order of the slots.
QString rebuilt(const CodePattern &pattern, const QHash<QString, QString> &values)
{
    QString out = pattern.pieces.first();
    for (qsizetype s = 0; s < pattern.slots.size(); ++s)
        out += values.value(pattern.slots.at(s)) + pattern.pieces.at(s + 1);
    return out;
}

// The pieces and slots in the other order.
CodePattern reversed(CodePattern pattern)
{
    std::reverse(pattern.pieces.begin(), pattern.pieces.end());
    std::reverse(pattern.slots.begin(), pattern.slots.end());
    return pattern;
}

void checkReading(const CodePattern &pattern, const QString &code, const CodeMatch &m)
{
    const qsizetype k = pattern.pieces.size();
    switch (m.status) {
    case CodeMatch::Status::Matched: {
        for (const QString &field : pattern.slots)
            FUZZ_REQUIRE(m.values.contains(field));
        FUZZ_REQUIRE(m.values.size() == QSet<QString>(pattern.slots.cbegin(), pattern.slots.cend()).size());
        const QString back = rebuilt(pattern, m.values);
        if (back != code && back != trimmedBlanks(code))
            FUZZ_REQUIRE(loose(back) == loose(code));
        break;
    }
    case CodeMatch::Status::NoMatch:
        FUZZ_REQUIRE(m.piece >= 0 && m.piece < k);
        FUZZ_REQUIRE(m.codeLine >= 1 && m.codeLine <= code.count(u'\n') + code.count(u'\r') + 1);
        break;
    case CodeMatch::Status::Ambiguous: FUZZ_REQUIRE(m.piece >= 1 && m.piece < k - 1); break;
    case CodeMatch::Status::Inconsistent: FUZZ_REQUIRE(pattern.slots.contains(m.fieldBefore)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int repeat = data[0] == 0 ? 1 : data[0];
    const bool fixedLengths = data[1] & 1;
    QList<QByteArray> parts = fuzzBytes(data + 2, size - 2).split('\0');
    const QString templateText = QString::fromUtf8(parts.takeFirst());
    const QString unit = parts.isEmpty() ? QString() : QString::fromUtf8(parts.takeLast());

    QList<PatternStep> steps;
    QList<QString> stepValues;
    for (qsizetype i = 0; i + 2 < parts.size() && steps.size() < MaxSteps; i += 3) {
        const QString search = QString::fromUtf8(parts.at(i));
        const QString field = QString::fromUtf8(parts.at(i + 1));
        const QString third = QString::fromUtf8(parts.at(i + 2));
        steps.append({search, field, field.isEmpty() ? third : QString()});
        stepValues.append(third);
    }

    // Values that share no character with the template, the searches or the
    // fixed texts, so no step can see into them.
    QSet<QChar> used;
    auto use = [&used](const QString &text) {
        for (const QChar c : text)
            used.insert(c);
    };
    use(templateText);
    for (const auto &s : steps) {
        use(s.search);
        use(s.fixed);
    }
    char16_t spare = 0x4E00;
    QHash<QString, QString> values;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &field = steps.at(i).field;
        if (field.isEmpty() || values.contains(field))
            continue;
        QString value;
        for (const QChar c : stepValues.at(i))
            if (!used.contains(c) && !c.isSurrogate())
                value += c;
        if (value.isEmpty()) {
            while (used.contains(QChar(spare)))
                ++spare;
            value = QChar(spare);
        }
        values.insert(field, value);
    }

    CodePattern pattern = buildPattern(templateText, steps);
    FUZZ_REQUIRE(pattern.pieces.size() == pattern.slots.size() + 1);
    if (fixedLengths)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            pattern.lengths.insert(it.key(), it.value().size());

    // Generated code reads back as generated, unless two fields stand side by
    // side with nothing between them.
    QList<Replacement> generate;
    for (const auto &s : steps)
        generate.append({s.search, s.field.isEmpty() ? s.fixed : values.value(s.field)});
    if (const auto code = substitute(templateText, generate)) {
        const CodeMatch m = timedMatch(pattern, *code);
        checkReading(pattern, *code, m);
        bool separated = true;
        for (qsizetype i = 1; i + 1 < pattern.pieces.size(); ++i)
            separated = separated && !pattern.pieces.at(i).isEmpty();
        if (separated) {
            FUZZ_REQUIRE(m.ok());
            for (const QString &field : pattern.slots)
                FUZZ_REQUIRE(m.values.value(field) == values.value(field));
        }
    }

    // Code from outside: any reading must be a true one, and quickly found.
    if (!unit.isEmpty()) {
        const QString code = unit.repeated(std::min<qsizetype>(repeat, MaxCode / unit.size() + 1));
        const CodeMatch fresh = timedMatch(pattern, code);
        checkReading(pattern, code, fresh);
        // A reader keeps what it found out for the next pattern: asked about
        // the same pieces in the other order first, it still answers as a
        // fresh match does.
        CodeReader reader(code);
        reader.match(reversed(pattern));
        const CodeMatch kept = reader.match(pattern);
        FUZZ_REQUIRE(kept.status == fresh.status && kept.values == fresh.values && kept.piece == fresh.piece
                     && kept.codeLine == fresh.codeLine && kept.excerpt == fresh.excerpt);
    }
    return 0;
}
