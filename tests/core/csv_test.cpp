// Product tables: reading text files in whichever encoding a spreadsheet
// program saved them, and the comma-separated records in them.
#include "core/csv.h"
#include "core/textcodec.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace lanqi;

// Each case is passed through decodeTextFile and must give the expected string. The encodings
// covered are UTF-8 with and without a byte-order mark, GB18030 with characters beyond GBK, GBK,
// plain ASCII and empty input.
TEST(TextFile, Utf8WithOrWithoutMarkElseGb18030)
{
    const QString chinese = QStringLiteral("标题,价格\r\n连衣裙 𠀀😀,88\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    const QList<Case> cases = {
        {"UTF-8", chinese.toUtf8(), chinese},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(), chinese},
        {"GB18030, characters outside GBK included", encodeGb18030(chinese), chinese},
        {"GBK", QByteArray("\xC1\xAC\xD2\xC2\xC8\xB9"), QStringLiteral("连衣裙")},
        {"ASCII", QByteArray("a,b\n"), QStringLiteral("a,b\n")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTextFile(c.bytes), c.expected) << c.name;
}

TEST(TextFile, LooksUtf8OnlyWhereTheEncodingsDiffer)
{
    const QString chinese = QStringLiteral("春装新款\r\n");
    // True only where reading as UTF-8 changes the text. Pure ASCII is false because both readings
    // agree, and a mark before ASCII is true. A character cut short at the end is false.
    // decodeUtf8 drops the mark.
    EXPECT_TRUE(looksUtf8(chinese.toUtf8()));
    EXPECT_TRUE(looksUtf8(QByteArray("\xEF\xBB\xBF") + "ascii"));
    EXPECT_FALSE(looksUtf8(encodeGb18030(chinese)));
    // GBK that happens to be well-formed UTF-8 but reads as no text a seller writes.
    EXPECT_FALSE(looksUtf8(encodeGb18030(QStringLiteral("值1\r\n"))));
    EXPECT_TRUE(looksUtf8(QStringLiteral("café ✓ 😀\r\n").toUtf8()));
    EXPECT_FALSE(looksUtf8("plain ascii\r\n"));           // reads the same either way
    EXPECT_FALSE(looksUtf8(chinese.toUtf8().chopped(3))); // a character cut short
    EXPECT_EQ(decodeUtf8(QByteArray("\xEF\xBB\xBF") + chinese.toUtf8()), chinese);
}

// Quoted fields keep commas, doubled quotes and both CR LF and LF line breaks as they are. Blank
// lines at the end are dropped, while inner ones become one empty field. A stray quote in a bare
// field is kept, and text after a closing quote is appended, so "ab"c gives abc.
TEST(Csv, RecordsAsSpreadsheetProgramsWriteThem)
{
    using Rows = QList<QStringList>;
    struct Case {
        const char *name;
        QString text;
        Rows expected;
    };
    const QList<Case> cases = {
        {"CR LF", QStringLiteral("a,b\r\nc,d\r\n"), {{"a", "b"}, {"c", "d"}}},
        {"LF, last line without terminator", QStringLiteral("a,b\nc,d"), {{"a", "b"}, {"c", "d"}}},
        {"bare CR", QStringLiteral("a\rb\r"), {{"a"}, {"b"}}},
        {"quoted comma, doubled quote, line breaks",
         QStringLiteral("\"x,y\",\"say \"\"hi\"\"\",\"one\r\ntwo\",\"three\nfour\"\r\nz,,\r\n"),
         {{"x,y", "say \"hi\"", "one\r\ntwo", "three\nfour"}, {"z", "", ""}}},
        {"blank lines at the end are ignored, blank lines inside are not",
         QStringLiteral("a\r\n\r\nb\r\n\r\n\r\n"),
         {{"a"}, {""}, {"b"}}},
        {"empty quoted field and trailing comma", QStringLiteral("\"\",a,"), {{"", "a", ""}}},
        {"a quote inside a bare field and text after a closing quote are kept",
         QStringLiteral("5\"寸,\"ab\"c"),
         {{"5\"寸", "abc"}}},
        {"nothing at all", QString(), {}},
    };
    for (const auto &c : cases) {
        const CsvTable t = parseCsv(c.text);
        EXPECT_TRUE(t.ok()) << c.name;
        EXPECT_EQ(t.records, c.expected) << c.name;
    }
}

TEST(Csv, AnOpenQuoteIsAnErrorNamingItsLine)
{
    const CsvTable t = parseCsv(QStringLiteral("a,b\r\n1,2\r\n3,\"never closed\r\n4,5\r\n"));
    EXPECT_FALSE(t.ok());
    EXPECT_TRUE(t.error.contains(QStringLiteral("第 3 行"))) << t.error.toStdString();
    EXPECT_TRUE(t.records.isEmpty());
}

TEST(Csv, HostileTextIsReadInOnePass)
{
    const QList<QString> inputs = {
        QString(1 << 20, u'"'),
        QString(1 << 20, u','),
        QStringLiteral("\"\"").repeated(1 << 19),
        QStringLiteral("\"a\"\"\n").repeated(1 << 18),
    };
    // Wall-clock time per input, about a million characters each, must stay under three seconds
    // scaled by LANQI_TIME_FACTOR.
    for (const auto &text : inputs) {
        QElapsedTimer clock;
        clock.start();
        parseCsv(text);
        EXPECT_LT(clock.elapsed(), 3000 * LANQI_TIME_FACTOR); // a reading quadratic in the length would take hours
    }
}
