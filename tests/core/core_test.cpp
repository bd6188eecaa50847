#include "core/colour.h"
#include "core/datafile.h"
#include "core/substitution.h"
#include "core/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanqi;

TEST(Substitution, StepsRunInOrderOverTheWholeText)
{
    struct Case {
        const char *name;
        QString text;
        QList<Replacement> steps;
        QString expected;
    };
    const QList<Case> cases = {
        {"every occurrence",
         QStringLiteral("地址1|地址1"),
         {{QStringLiteral("地址1"), QStringLiteral("x")}},
         QStringLiteral("x|x")},
        {"later placeholder inside an earlier value",
         QStringLiteral("[地址1] [地址2]"),
         {{QStringLiteral("[地址1]"), QStringLiteral("a?[地址2]")}, {QStringLiteral("[地址2]"), QStringLiteral("B")}},
         QStringLiteral("a?B B")},
        {"empty value removes",
         QStringLiteral("<a href=\"[连接]\">"),
         {{QStringLiteral("[连接]"), QString()}},
         QStringLiteral("<a href=\"\">")},
        {"missing placeholder changes nothing",
         QStringLiteral("abc"),
         {{QStringLiteral("[无]"), QStringLiteral("x")}},
         QStringLiteral("abc")},
        {"case-sensitive",
         QStringLiteral("HOT hot"),
         {{QStringLiteral("hot"), QStringLiteral("x")}},
         QStringLiteral("HOT x")},
        {"verbatim value, no escaping",
         QStringLiteral("[t]"),
         {{QStringLiteral("[t]"), QStringLiteral("<b>\"&\"</b>\r\n")}},
         QStringLiteral("<b>\"&\"</b>\r\n")},
        {"inserted text is not rescanned by the same step",
         QStringLiteral("499"),
         {{QStringLiteral("499"), QStringLiteral("4499")}},
         QStringLiteral("4499")},
        {"empty search string changes nothing",
         QStringLiteral("ab"),
         {{QString(), QStringLiteral("x")}},
         QStringLiteral("ab")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(substitute(c.text, c.steps), c.expected) << c.name;
}

TEST(Substitution, ValuesThatMultiplyTheTextStopAtTheCap)
{
    // Each value holds ten copies of the next step's placeholder: eight steps
    // would make the text 10^8 times longer.
    QList<Replacement> steps;
    for (int i = 0; i < 8; ++i)
        steps.append({QStringLiteral("[第%1项]").arg(i), QStringLiteral("[第%1项]").arg(i + 1).repeated(10)});
    EXPECT_FALSE(substitute(QStringLiteral("<p>[第0项]</p>").repeated(40), steps).has_value());

    // Exactly at the limit is allowed; one character more is not, and the text
    // is then left as it was.
    QString text = QStringLiteral("a-a");
    EXPECT_TRUE(replaceAll(text, QStringLiteral("a"), QStringLiteral("xyz"), 7));
    EXPECT_EQ(text, QStringLiteral("xyz-xyz"));
    EXPECT_FALSE(replaceAll(text, QStringLiteral("-"), QStringLiteral("--"), 7));
    EXPECT_EQ(text, QStringLiteral("xyz-xyz"));
    EXPECT_TRUE(replaceAll(text, QStringLiteral("xyz"), QString(), 7));
    EXPECT_EQ(text, QStringLiteral("-"));
}

class LineFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::number(++n) + QStringLiteral(".clc"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    int n = 0;
};

TEST_F(LineFiles, CountAndImportAgreeOnEveryTerminator)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\r\n", {"a\nb"}},   // a bare LF is an ordinary character
        {"a\r\nb", {"a", "b"}},   // last line without terminator
        {"a\r\n\r\n", {"a", ""}}, // a blank line before the final CR LF counts
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        // A stray lead byte at the very end is kept as U+FFFD, not lost with
        // its line.
        {"a\r\n\x81", {"a", QStringLiteral("\uFFFD")}},
        {"a\r\nb\x81\x30\x81", {"a", QStringLiteral("b\uFFFD0\uFFFD")}},
    };
    for (const auto &c : cases) {
        const QString path = write(c.bytes);
        EXPECT_EQ(CountLines(path), c.lines.size()) << c.bytes.toStdString();
        EXPECT_EQ(CountLines(c.bytes), c.lines.size()) << c.bytes.toStdString();
        const auto read = readDataFile(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.lines) << c.bytes.toStdString();
    }
}

TEST_F(LineFiles, HugeFileIsCountedWithoutWrapping)
{
    // 65536 + 34 lines would read as 34 in a 16-bit count.
    const QString path = write(QByteArray("x\r\n").repeated(65536 + 34));
    EXPECT_EQ(CountLines(path), 65570);
    EXPECT_EQ(CountLines(dir.filePath(QStringLiteral("missing.clc"))), -1);
    // The file is read in pieces: a CR LF split between two of them is one end.
    for (int at = 65533; at <= 65537; ++at)
        EXPECT_EQ(CountLines(write(QByteArray(at, 'x') + "\r\ny")), 2) << at;
}

TEST_F(LineFiles, DataFileAboveTheCapIsRefusedUnread)
{
    // A long value fits: two million characters on one line.
    const QString big = QString(2'000'000, u'长');
    EXPECT_EQ(readDataFile(write(encodeGb18030(big) + "\r\n")).value(), QStringList{big});

    QByteArray bytes;
    const QString huge = write("a\r\nb\r\n");
    ASSERT_TRUE(QFile::resize(huge, MaxDataFileBytes + 1)); // sparse: nothing to write
    EXPECT_EQ(readDataFileBytes(huge, &bytes), DataFileRead::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(readDataFile(huge).has_value());
    ASSERT_TRUE(QFile::resize(huge, MaxDataFileBytes));
    EXPECT_EQ(readDataFileBytes(huge, &bytes), DataFileRead::Ok);
    EXPECT_EQ(bytes.size(), MaxDataFileBytes);
    // A device with no size is read no further than the cap.
    EXPECT_EQ(readDataFileBytes(QStringLiteral("/dev/zero"), &bytes), DataFileRead::TooLarge);
}

TEST_F(LineFiles, DataFileRoundTripKeepsTextOutsideGbk)
{
    const QStringList fields
        = {QStringLiteral("岫云斋"), QStringLiteral("新款🎉连衣裙"), QString(), QStringLiteral("#FFFFFF")};
    const QString path = dir.filePath(QStringLiteral("rt.clc"));
    ASSERT_TRUE(writeDataFile(path, fields));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // GBK characters are written exactly as GBK; every field ends with CR LF.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("e1b6d4c6d5ab0d0a")));
    EXPECT_TRUE(bytes.endsWith("#FFFFFF\r\n"));
    EXPECT_EQ(CountLines(path), 4);
    EXPECT_EQ(readDataFile(path).value(), fields);
}

TEST(Encoding, Bytes2BstrDecodesGbkPairsAsFarAsTheBodyGoes)
{
    const QList<QPair<const char *, QString>> cases = {
        {"616263", QStringLiteral("abc")},
        {"e1b6d4c6d5ab41", QStringLiteral("岫云斋A")},
        {"", QString()},
        // A body cut off after a lead byte keeps everything before it.
        {"41e1", QStringLiteral("A")},
        {"e1b6d4c6d5", QStringLiteral("岫云")},
        // A pair that is no GBK character is one replacement, never two
        // characters and never swallowed with what follows.
        {"ff4141", QStringLiteral("\uFFFDA")},
        {"813041", QStringLiteral("\uFFFDA")},
        {"80e1e1b6", QStringLiteral("\uFFFD岫")},
    };
    for (const auto &[hex, expected] : cases)
        EXPECT_EQ(bytes2BSTR(QByteArray::fromHex(hex)), expected) << hex;
}

TEST(Colour, ComposeOfSplit)
{
    const QList<QPair<qint32, QString>> cases
        = {{0, "#000000"},        {16777215, "#FFFFFF"}, {204, "#CC0000"},     {26316, "#CC6600"},
           {10124794, "#FA7D9A"}, {13624047, "#EFE2CF"}, {4288143, "#8F6E41"}, {255, "#FF0000"}};
    for (const auto &[n, hex] : cases)
        EXPECT_EQ(colourToHex(n), hex) << n;
    EXPECT_EQ(hexDigit(16), QString());
    EXPECT_EQ(hexDigit(-1), QString());
}

TEST(Colour, CHex)
{
    EXPECT_EQ(CHex(QStringLiteral("ff")).value(), 255);
    EXPECT_EQ(CHex(QStringLiteral("1A")).value(), 26);
    EXPECT_EQ(CHex(QString()).value(), 0);
    EXPECT_EQ(CHex(QStringLiteral("FFFFFF")).value(), 16777215);
    EXPECT_FALSE(CHex(QStringLiteral("1G")).has_value());
    // Weights past 16^255 overflow: an error, not a sum of infinities.
    EXPECT_FALSE(CHex(QString(300, u'0') + u'1').has_value());
}

TEST(Colour, DecimalBoxTextThatIsNoUsableColourIsRejected)
{
    EXPECT_EQ(colourNumberFromText(QStringLiteral(" 255 ")).value(), 255);
    EXPECT_EQ(colourNumberFromText(QStringLiteral("16777215")).value(), 16777215);
    for (const char *bad : {"", "abc", "12.5", "-1", "16777216", "0x10", "99999999999999999999"})
        EXPECT_FALSE(colourNumberFromText(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Links, FormatTestAndUtf8Encoding)
{
    for (const char *good : {"HTTP://shop.example", "https://x", "HtTpS://x", "see http://x"})
        EXPECT_TRUE(passesLinkFormat(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "abcdefgh", "http:/x", "https:x", "ftp://x", "//img.example/a.jpg"})
        EXPECT_FALSE(passesLinkFormat(QString::fromLatin1(bad))) << bad;
    // The hint the link check writes into a refused box passes the test itself.
    EXPECT_TRUE(passesLinkFormat(QStringLiteral("正确的链接格式是http://开头的哦！")));
    EXPECT_EQ(toUtf8Link(QStringLiteral("岫云斋")), QStringLiteral("%E5%B2%AB%E4%BA%91%E6%96%8B"));
    EXPECT_EQ(toUtf8Link(QStringLiteral("ab 1")), QStringLiteral("ab 1"));
    EXPECT_EQ(toUtf8Link(QString()), QString());
    // Read back, a "%" of the text's own stays as it was.
    for (const QString &text : {QStringLiteral("岫云斋"), QStringLiteral("卖X<%𠀀b%<b>女:%41%e5")})
        EXPECT_EQ(fromUtf8Link(toUtf8Link(text)), text);
    EXPECT_EQ(toUtf8Link(QStringLiteral("a🎉")), QStringLiteral("a%F0%9F%8E%89"));
}
