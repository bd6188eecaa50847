// Reading field texts back out of generated code: the pattern follows the
// substitution exactly, the reading is unique or refused, and hostile code
// costs time in proportion to its length.
#include "core/codematch.h"
#include "core/substitution.h"
#include "core/textindex.h"

#include <QRandomGenerator>
#include <ctime>
#include <gtest/gtest.h>

using namespace lanqi;
using Status = CodeMatch::Status;

namespace {

// The code the substitution makes from the values.
QString generate(const QString &templ, const QList<PatternStep> &steps, const QHash<QString, QString> &values)
{
    // Each step becomes one replacement, in the order of the steps. A step with no field puts in
    // its fixed text; otherwise the field's value goes in, and a field missing from the hash gives
    // an empty string. This is the same input the tests then hand to buildPattern.
    QList<Replacement> r;
    for (const auto &s : steps)
        r.append({s.search, s.field.isEmpty() ? s.fixed : values.value(s.field)});
    // When substitute gives no text back, the result is an empty string. The tests then compare
    // against that empty string.
    return substitute(templ, r).value_or(QString());
}

// CPU time of this thread: what the work costs, however busy the machine.
double cpuMs()
{
    // Zero-initialised, so the struct holds a defined value even if clock_gettime fails.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds times 1000 plus nanoseconds times 1e-6 gives milliseconds. For example, 2 s and
    // 500000 ns give 2000.5.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Builds the pattern afresh on every call. The timing test calls buildPattern once, outside the
// clock, so only the matching is measured.
CodeMatch match(const QString &templ, const QList<PatternStep> &steps, const QString &code)
{
    return matchCode(buildPattern(templ, steps), code);
}

PatternStep step(const char16_t *search, const char16_t *field)
{
    // The third member, the fixed text, is left empty, so generate always takes this step's text
    // from the values hash.
    return {QString::fromUtf16(search), QString::fromUtf16(field), {}};
}

} // namespace

// Each case is generated, read back and generated again. The first read must succeed, and
// regenerating from the read values must reproduce the code. In the fourth case, "地址1" runs first
// and turns "地址10" into "一0". The step for "ten" then finds nothing, so "unused" never reaches the
// code.
TEST(CodeMatch, GeneratedCodeGivesItsValuesBack)
{
    struct Case {
        const char *name;
        QString templ;
        QList<PatternStep> steps;
        QHash<QString, QString> values;
    };
    const QList<Case> cases = {
        {"attribute and text",
         QStringLiteral("<a href=\"[连接]\" title=\"[标题]\">[标题]</a>\r\n"),
         {step(u"[连接]", u"u"), step(u"[标题]", u"t")},
         {{"u", "https://x.cn/?a=1&b=2"}, {"t", "春装 \"新品\" <b>热卖</b>"}}},
        {"quoted placeholder leaves one pair of quotes",
         QStringLiteral("<a href=\"\"[连接]\"\"><img src=\"\"[图片]\"\"></a>"),
         {step(u"\"[连接]\"", u"u"), step(u"\"[图片]\"", u"p")},
         {{"u", "a b"}, {"p", "p.jpg"}}},
        {"a longer placeholder before the shorter one inside it",
         QStringLiteral("<i>地址10</i><i>地址1</i>"),
         {step(u"地址10", u"ten"), step(u"地址1", u"one")},
         {{"ten", "十"}, {"one", "一"}}},
        {"the shorter first: it eats into the longer, as the generator does",
         QStringLiteral("<i>地址10</i><i>地址1</i>"),
         {step(u"地址1", u"one"), step(u"地址10", u"ten")},
         {{"one", "一"}, {"ten", "unused"}}},
        {"fixed text and an empty value",
         QStringLiteral("<div style=\"width:[宽]px\">[文字]</div><p>[空]</p>"),
         {{QStringLiteral("[宽]"), QString(), QStringLiteral("750")}, step(u"[文字]", u"t"), step(u"[空]", u"e")},
         {{"t", "x"}, {"e", ""}}},
        {"value at both ends of the template",
         QStringLiteral("[甲]<br>[乙]"),
         {step(u"[甲]", u"a"), step(u"[乙]", u"b")},
         {{"a", "  lead"}, {"b", "trail  "}}},
    };
    for (const auto &c : cases) {
        const QString code = generate(c.templ, c.steps, c.values);
        const CodeMatch m = match(c.templ, c.steps, code);
        ASSERT_EQ(m.status, Status::Matched) << c.name;
        // Only fields the match reports are compared with the values used to generate.
        for (auto it = m.values.cbegin(); it != m.values.cend(); ++it)
            EXPECT_EQ(it.value(), c.values.value(it.key())) << c.name << " " << it.key().toStdString();
        // The read values overwrite the originals. Generating again must give the identical code,
        // so any reading the match gives is one that the substitution maps back to the same text.
        QHash<QString, QString> again = c.values;
        again.insert(m.values);
        EXPECT_EQ(generate(c.templ, c.steps, again), code) << c.name;
    }
}

// Two editor-changed copies of one template. Double quotes become single quotes, blanks turn into
// runs, tabs or line breaks, and a CR LF is added in front. Every field must still read its value
// exactly. That includes the blank inside "夏 装", which is value text, not layout.
TEST(CodeMatch, EditorChangesToBlanksAndQuotesAreTolerated)
{
    const QString templ = QStringLiteral("<div class=\"box\"><a href=\"[连接]\" target=\"_blank\">[标题]</a>\r\n"
                                         "<span>售价 [价格] 元</span></div>");
    const QList<PatternStep> steps = {step(u"[连接]", u"u"), step(u"[标题]", u"t"), step(u"[价格]", u"p")};
    const QStringList edited = {
        QStringLiteral("<div class='box'>\n  <a href='http://a'   target=\"_blank\">夏 装</a>\n"
                       "  <span>售价\t88\n元</span>\n</div>\n"),
        QStringLiteral(
            "\r\n<div class=\"box\"><a\nhref=\"http://a\" target='_blank'>夏 装</a><span>售价 88 元</span></div>"),
    };
    for (const auto &code : edited) {
        const CodeMatch m = match(templ, steps, code);
        ASSERT_EQ(m.status, Status::Matched) << code.toStdString();
        EXPECT_EQ(m.values.value("u"), QStringLiteral("http://a"));
        EXPECT_EQ(m.values.value("t"), QStringLiteral("夏 装"));
        EXPECT_EQ(m.values.value("p"), QStringLiteral("88"));
    }
}

// The template's blank after the placeholder takes one of the two blanks after "x". The blank
// before "x" stays in the value, giving " x ", and the CR LFs around the paste are not read into
// it.
TEST(CodeMatch, BlankLinesAroundAPasteLeaveTheValuesAsTheyWere)
{
    const QString templ = QStringLiteral("<p>[甲] </p>");
    const QList<PatternStep> steps = {step(u"[甲]", u"a")};
    const CodeMatch m = match(templ, steps, QStringLiteral("\r\n<p> x  </p>\r\n"));
    ASSERT_EQ(m.status, Status::Matched);
    EXPECT_EQ(m.values.value("a"), QStringLiteral(" x "));
}

// "[标题]" fills two slots with the one field t. Equal texts give that text; differing texts give
// Inconsistent, with t reported in fieldBefore.
TEST(CodeMatch, RepeatedFieldMustHoldOneText)
{
    const QString templ = QStringLiteral("<img alt=\"[标题]\"><p>[标题]</p>");
    const QList<PatternStep> steps = {step(u"[标题]", u"t")};
    EXPECT_EQ(match(templ, steps, QStringLiteral("<img alt=\"a\"><p>a</p>")).values.value("t"), QStringLiteral("a"));
    const CodeMatch m = match(templ, steps, QStringLiteral("<img alt=\"a\"><p>b</p>"));
    EXPECT_EQ(m.status, Status::Inconsistent);
    EXPECT_EQ(m.fieldBefore, QStringLiteral("t"));
}

// In "<b>xy</b>", the split between a and b could fall at any of three places. In the second case,
// a can be "1" with b "2</b><i>3", or a can be "1</b><i>2" with b "3". Both cases must be refused,
// naming a before and b after.
TEST(CodeMatch, AmbiguousReadingsAreRefusedNamingTheFields)
{
    struct Case {
        const char *name;
        QString templ;
        QString code;
        QString before, after;
    };
    const QList<PatternStep> steps = {step(u"[甲]", u"a"), step(u"[乙]", u"b")};
    const QList<Case> cases = {
        {"side by side", QStringLiteral("<b>[甲][乙]</b>"), QStringLiteral("<b>xy</b>"), "a", "b"},
        {"a value holding the text after its placeholder", QStringLiteral("<b>[甲]</b><i>[乙]</i>"),
         QStringLiteral("<b>1</b><i>2</b><i>3</i>"), "a", "b"},
    };
    for (const auto &c : cases) {
        const CodeMatch m = match(c.templ, steps, c.code);
        EXPECT_EQ(m.status, Status::Ambiguous) << c.name;
        EXPECT_EQ(m.fieldBefore, c.before) << c.name;
        EXPECT_EQ(m.fieldAfter, c.after) << c.name;
    }
    // Side by side but both empty: only one reading.
    EXPECT_EQ(match(QStringLiteral("<b>[甲][乙]</b>"), steps, QStringLiteral("<b></b>")).status, Status::Matched);
}

// For each case, the test checks the template piece where matching stopped, the field read just
// before it (none for piece 0), and an excerpt of the template with its line breaks shown as
// blanks. It also checks the 1-based code line and whether the code ran out. In "starts right,
// differs later", the excerpt begins at "<td>", where the code has "<th>", not at the start of the
// piece.
TEST(CodeMatch, NoMatchSaysWhereInTheTemplateItStopped)
{
    const QString templ = QStringLiteral(
        "<table class=\"size\">\n<tr><td>[甲]</td></tr>\n<tr><th>合计</th><td>[乙]</td></tr>\n</table>");
    const QList<PatternStep> steps = {step(u"[甲]", u"a"), step(u"[乙]", u"b")};
    struct Case {
        const char *name;
        QString code;
        int piece;
        QString fieldBefore;
        QString excerptStart;
        int line;
        bool atEnd;
    };
    const QList<Case> cases = {
        {"another template altogether", QStringLiteral("<div class=\"slide\">x</div>"), 0, "",
         "<table class=\"size\"> <tr>", 1, false},
        {"starts right, differs later", QStringLiteral("<table class=\"size\"><tr><th>x"), 0, "", "<td>", 1, false},
        {"a middle piece missing",
         QStringLiteral("<table class=\"size\">\n<tr><td>1</td></tr>\n<tr><th>总计</th><td>2</td></tr>\n</table>"), 1,
         "a", "</td></tr> <tr><th>合计", 2, false},
        {"cut short", QStringLiteral("<table class=\"size\">\n<tr><td>1</td></tr>\n<tr><th>合计</th><td>2</td>"), 2,
         "b", "</td></tr> </table>", 3, true},
    };
    for (const auto &c : cases) {
        const CodeMatch m = match(templ, steps, c.code);
        EXPECT_EQ(m.status, Status::NoMatch) << c.name;
        EXPECT_EQ(m.piece, c.piece) << c.name;
        EXPECT_EQ(m.fieldBefore, c.fieldBefore) << c.name;
        EXPECT_TRUE(m.excerpt.startsWith(c.excerptStart)) << c.name << ": " << m.excerpt.toStdString();
        EXPECT_EQ(m.codeLine, c.line) << c.name;
        EXPECT_EQ(m.atEnd, c.atEnd) << c.name;
    }
}

// A hundred slots, each between pieces holding a long run of "a" before one "b". Each of the five
// codes, about a megabyte long, must be refused within a CPU-time budget.
TEST(CodeMatch, AMegabyteOfHostileCodeIsAnsweredInTime)
{
    // Many slots between short, repetitive pieces, and pieces that hostile
    // code nearly matches over and over.
    QString templ = QStringLiteral("<ul>");
    QList<PatternStep> steps;
    for (int i = 0; i < 100; ++i) {
        const QString search = QStringLiteral("[项%1]").arg(i);
        templ += QStringLiteral("<li><a href=\"%1\">aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab</a></li>\n").arg(search);
        steps.append({search, QStringLiteral("f%1").arg(i), {}});
    }
    templ += QStringLiteral("</ul>");
    const CodePattern pattern = buildPattern(templ, steps);
    // 1 << 20 is 1,048,576 characters. The repeat counts divide it by roughly each fragment's
    // length, so every code comes to about that size.
    const qsizetype size = 1 << 20;
    const QStringList codes = {
        QStringLiteral("<ul>") + QString(size, u'a'),
        QStringLiteral("<ul>") + QStringLiteral("<li><a href=\"\">").repeated(size / 16),
        QStringLiteral("<ul><li><a href=\"") + QString(size, u'a') + QStringLiteral("</ul>"),
        QStringLiteral("<ul>") + QStringLiteral("\">aaaaaaaa  ' ").repeated(size / 14) + QStringLiteral("</ul>"),
        QStringLiteral("<ul><li><a href=\"\">aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab</a></li>\n").repeated(size / 60),
    };
    for (const auto &code : codes) {
        const double start = cpuMs();
        const CodeMatch m = matchCode(pattern, code);
        EXPECT_NE(m.status, Status::Matched);
        // CPU time of the thread, not wall time, so a loaded machine does not fail the test. The
        // one-second budget is scaled by LANQI_TIME_FACTOR.
        EXPECT_LT(cpuMs() - start, 1000 * LANQI_TIME_FACTOR);
    }
}

namespace {

// Plain searches to hold the index against: every place tried in turn.
bool standsAt(const QString &text, const QString &needle, qsizetype p)
{
    // False for a negative place or a needle running past the end. An empty needle stands at every
    // place from 0 to text.size().
    return p >= 0 && p + needle.size() <= text.size() && QStringView(text).mid(p, needle.size()) == needle;
}

qsizetype firstPlain(const QString &text, const QString &needle, qsizetype from, qsizetype offset = 0,
                     const QString *other = nullptr)
{
    // Tries every place from max(from, 0) up to text.size() inclusive, so an empty needle is found
    // even at the end. When other is given, it must also stand at p + offset. For example, in
    // "abab" with needle "b" from 2, the result is 3.
    for (qsizetype p = std::max<qsizetype>(from, 0); p <= text.size(); ++p)
        if (standsAt(text, needle, p) && (!other || standsAt(text, *other, p + offset)))
            return p;
    return -1;
}

qsizetype lastPlain(const QString &text, const QString &needle, qsizetype upTo, qsizetype offset = 0,
                    const QString *other = nullptr)
{
    // Walks down from min(upTo, text.size()), so a negative upTo gives -1 at once. For example, in
    // "abab" with needle "ab" and upTo 10, places 4 and 3 fail and the result is 2.
    for (qsizetype p = std::min(upTo, text.size()); p >= 0; --p)
        if (standsAt(text, needle, p) && (!other || standsAt(text, *other, p + offset)))
            return p;
    return -1;
}

} // namespace

TEST(TextIndex, AnswersAsAPlainSearchWouldWhateverOrderItIsAskedIn)
{
    // Two letters, so places overlap and nearly match everywhere; one index
    // asked many questions in a random order, ahead of where its scans stand
    // and behind them, empty texts included.
    QRandomGenerator random(24);
    auto word = [&random](int longest) {
        QString w;
        for (int i = random.bounded(longest + 1); i > 0; --i)
            w += random.bounded(2) ? u'a' : u'b';
        return w;
    };
    for (int round = 0; round < 300; ++round) {
        const QString text = word(40);
        TextIndex index(text);
        for (int q = 0; q < 40; ++q) {
            const QString needle = word(4), other = word(3);
            // bounded excludes its upper end, so from runs from -3 to text.size() + 3 and offset
            // from -6 to 6. The questions therefore fall before the text, inside it and past its
            // end.
            const qsizetype from = random.bounded(-3, int(text.size()) + 4);
            const qsizetype offset = random.bounded(-6, 7);
            const std::string where = "text " + text.toStdString() + ", needle " + needle.toStdString() + ", other "
                                      + other.toStdString() + ", from " + std::to_string(from) + ", offset "
                                      + std::to_string(offset);
            // Picks one of the five queries at random, so the index's scans are driven back and
            // forth. ASSERT ends the round at the first difference, and where names its inputs.
            switch (random.bounded(5)) {
            case 0: ASSERT_EQ(index.first(needle, from), firstPlain(text, needle, from)) << where; break;
            case 1: ASSERT_EQ(index.last(needle, from), lastPlain(text, needle, from)) << where; break;
            case 2: ASSERT_EQ(index.at(needle, from), standsAt(text, needle, from)) << where; break;
            case 3:
                ASSERT_EQ(index.firstPair(needle, offset, other, from), firstPlain(text, needle, from, offset, &other))
                    << where;
                break;
            case 4:
                ASSERT_EQ(index.lastPair(needle, offset, other, from), lastPlain(text, needle, from, offset, &other))
                    << where;
                break;
            }
        }
    }
}

// One CodeReader per code serves 30 patterns in a row. Each result must equal what matchCode gives
// for that pattern alone, in status, values, piece, code line and excerpt.
TEST(CodeMatch, OneReaderGivesWhatAFreshMatchGivesForEachPattern)
{
    // Patterns alike in most of their pieces, as the settings of a form that
    // shape its template make them, tried in turn against one code.
    QRandomGenerator random(23);
    auto word = [&random](int longest) {
        QString w;
        for (int i = random.bounded(longest + 1); i > 0; --i)
            w += QStringLiteral("ab< >'\"\n").at(random.bounded(8));
        return w;
    };
    for (int round = 0; round < 60; ++round) {
        const QString code = word(60);
        CodeReader reader(code);
        for (int p = 0; p < 30; ++p) {
            CodePattern pattern;
            // The pattern is built directly: one more piece than slots, and slot names drawn from
            // f0 to f2, so a field can repeat.
            pattern.pieces << word(4);
            for (int s = random.bounded(4); s > 0; --s) {
                pattern.slots << QStringLiteral("f%1").arg(random.bounded(3));
                pattern.pieces << word(4);
            }
            // In about one pattern in three, lengths gets an entry for f0 of 0, 1 or 2.
            if (random.bounded(3) == 0)
                pattern.lengths.insert(QStringLiteral("f0"), random.bounded(3));
            const CodeMatch kept = reader.match(pattern), fresh = matchCode(pattern, code);
            const std::string where
                = "code " + code.toStdString() + ", pieces " + pattern.pieces.join(u'|').toStdString();
            ASSERT_EQ(kept.status, fresh.status) << where;
            EXPECT_EQ(kept.values, fresh.values) << where;
            EXPECT_EQ(kept.piece, fresh.piece) << where;
            EXPECT_EQ(kept.codeLine, fresh.codeLine) << where;
            EXPECT_EQ(kept.excerpt, fresh.excerpt) << where;
        }
    }
}
