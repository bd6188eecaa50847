// RC4, the DIY package reader with its field rules, and the package maker.
#include "core/settings.h"
#include "core/textcodec.h"
#include "core/workfolder.h"
#include "crypto/authoring.h"
#include "crypto/diykeys.h"
#include "crypto/package.h"
#include "crypto/rc4.h"
#include "support/files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// gtest uses these overloads to print a failing QString as quoted text and a QByteArray as spaced
// hex bytes.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray &b, std::ostream *os) { *os << b.toHex(' ').toStdString(); }

using namespace lanqi;
using namespace lanqi::diy;

namespace {

const Secrets secrets{QStringLiteral("fjordvek"), QStringLiteral("qvzlmkdy")};
// Five CR LF pairs: the template text keeps one line break for each of the five header lines it
// drops.
const QString crlf5 = QStringLiteral("\r\n").repeated(5);

// RC4 over the GB18030 bytes of both key and text, the same way packages are made. Because RC4 is
// its own inverse, the reader deciphers with the same call.
QByteArray encipher(const QString &plain, const QString &key = secrets.key)
{
    return rc4(encodeGb18030(key), encodeGb18030(plain));
}

} // namespace

// Each known vector is checked both ways: enciphering gives the hex, and enciphering the hex gives
// back the plain text.
TEST(Rc4, PublishedVectors)
{
    struct Case {
        QByteArray key, plain, cipherHex;
    };
    const QList<Case> cases = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rc4(c.key, c.plain).toHex(), c.cipherHex) << c.key.toStdString();
        EXPECT_EQ(rc4(c.key, QByteArray::fromHex(c.cipherHex)), c.plain) << c.key.toStdString();
    }

    // RFC 6229, 40-bit key 0x0102030405: keystream at offsets up to 4096.
    const QByteArray stream = rc4(QByteArray::fromHex("0102030405"), QByteArray(0x1010, '\0'));
    // The input is 0x1010 zero bytes, so the output is the bare keystream. The windows sit at the
    // start, around offset 256 and up to 0x1000, and the last one ends exactly at the input's end.
    const QList<std::pair<int, QByteArray>> offsets = {
        {0x0000, "b2396305f03dc027ccc3524a0a1118a8"}, {0x0010, "6982944f18fc82d589c403a47a0d0919"},
        {0x00f0, "28cb1132c96ce286421dcaadb8b69eae"}, {0x0100, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {0x0ff0, "068326a2118416d21f9d04b2cd1ca050"}, {0x1000, "ff25b58995996707e51fbdf08b34d875"},
    };
    for (const auto &[offset, hex] : offsets)
        EXPECT_EQ(stream.mid(offset, 16).toHex(), hex) << "offset " << offset;
}

TEST(Rc4, KeyIsTheKeyTextsGb18030Bytes)
{
    // A key with Chinese characters must use the two-byte code, not UTF-8.
    const QString key = QStringLiteral("岚栖");
    // Two characters give four bytes in GB18030, where UTF-8 would give six, so a reader that
    // keyed with UTF-8 would fail below.
    EXPECT_EQ(encodeGb18030(key).toHex(), "e1b0c6dc");
    const QString plain = QStringLiteral("[AB]\r\n\r\n\r\n\r\nqvzlmkdy\r\n");
    Secrets chinese{key, secrets.marker};
    // The package is enciphered with the literal key bytes, so success shows readPackage keys RC4
    // with GB18030 and not with the text's UTF-8.
    EXPECT_TRUE(readPackage(rc4(QByteArrayLiteral("\xe1\xb0\xc6\xdc"), encodeGb18030(plain)), chinese).ok());
}

TEST(PackageReader, HeaderAndTemplate)
{
    const QString plain = QStringLiteral("[BBA]\r\n[AF]\r\n[BT]\r\n[JS]\r\n[BJ][SCB]\r\n"
                                         "<div>qvzlmkdy[标题一]</div>\r\n<p>价格</p>\r\n");
    // readPackage returns the deciphered bytes in plain, the five header lines in header, and the
    // body in templateText.
    const ReadResult r = readPackage(encipher(plain), secrets);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(r.plain, encodeGb18030(plain));
    EXPECT_EQ(r.package.header, QStringList({"[BBA]", "[AF]", "[BT]", "[JS]", "[BJ][SCB]"}));
    // The header lines are replaced by crlf5. The marker is removed from the body and the
    // placeholder stays.
    EXPECT_EQ(r.package.templateText, crlf5 + QStringLiteral("<div>[标题一]</div>\r\n<p>价格</p>\r\n"));
}

TEST(PackageReader, TemplateRemovalRunsInTheLoadersOrder)
{
    struct Case {
        const char *name;
        QStringList header;
        QString body;
        QString expected; // after the five line breaks
    };
    // Each header line's text is removed from the body in a fixed order; the first three cases
    // each fail if that order changes.
    const QList<Case> cases = {
        // Line 5 goes before line 4: "[YS]" first would leave "[BJ]" of line 5 behind.
        {"line 5 before line 4", {"[K]", "[AB]", "", "[YS]", "[BJ][YS]"}, "x", "x"},
        // Line 4 goes before line 3: "[BT]" first would leave "-[JS]" behind.
        {"line 4 before line 3", {"[K]", "[AB]", "[BT]", "[BT]-[JS]", ""}, "x", "x"},
        // Line 1 goes first: removing line 2 first would leave "[B" and "]".
        {"line 1 before line 2", {"[B[AB]]", "[AB]", "", "", ""}, "x", "x"},
        {"every occurrence, also in the body", {"[K]", "[AB]", "[BT]", "", ""}, "[BT]a[AB]b[BT]", "ab"},
        {"empty header lines remove nothing", {"", "", "", "", ""}, "a b", "a b"},
        {"the marker, however often", {"[K]qvzlmkdy", "", "", "", ""}, "qvzlmkdy<a>qvzlmkdyqvzlmkdy</a>", "<a></a>"},
        {"case-sensitive", {"[K]", "[AB]", "", "", ""}, "[ab]QVZLMKDY", "[ab]QVZLMKDY"},
    };
    for (const auto &c : cases) {
        // The header and body are joined with CR LF, and the body is not given a final line break.
        QString plain = c.header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + c.body;
        // A package without the marker is refused, so it is appended where no case already has it,
        // and it is then stripped from the expected body.
        if (!plain.contains(secrets.marker))
            plain += QStringLiteral("qvzlmkdy");
        const ReadResult r = readPackage(encipher(plain), secrets);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(r.package.header, c.header) << c.name;
        EXPECT_EQ(r.package.templateText, crlf5 + c.expected) << c.name;
    }
}

TEST(PackageReader, Refusals)
{
    // A valid package text with the marker in its body; each case below breaks one thing about it.
    const QString good = QStringLiteral("[BBA]\r\n[AF]\r\n[BT]\r\n[JS]\r\n\r\n<p>qvzlmkdy</p>\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        Secrets secrets;
        ReadStatus status;
    };
    // The wrong key differs from the test key by one letter, and the short case has only four line
    // breaks. With an empty key setting even unenciphered text is refused, as is a correct package
    // when the marker setting is empty.
    const QList<Case> cases = {
        {"empty", {}, secrets, ReadStatus::Empty},
        {"oversize", QByteArray(MaxPackageBytes + 1, 'x'), secrets, ReadStatus::TooLarge},
        {"wrong key", encipher(good, QStringLiteral("fjordvel")), secrets, ReadStatus::NotPackage},
        {"not enciphered", encodeGb18030(good), secrets, ReadStatus::NotPackage},
        {"marker in another case",
         encipher(QString(good).replace(QStringLiteral("qvzlmkdy"), QStringLiteral("Qvzlmkdy"))), secrets,
         ReadStatus::NotPackage},
        {"fewer than five lines", encipher(QStringLiteral("[E]\r\n[AB]\r\n\r\nqvzlmkdy\r\n")), secrets,
         ReadStatus::NotPackage},
        {"empty key setting", encodeGb18030(good), {QString(), secrets.marker}, ReadStatus::NotPackage},
        {"empty marker setting", encipher(good), {secrets.key, QString()}, ReadStatus::NotPackage},
    };
    for (const auto &c : cases) {
        const ReadResult r = readPackage(c.bytes, c.secrets);
        EXPECT_EQ(r.status, c.status) << c.name;
        // No refusal leaks a template, whatever the status.
        EXPECT_TRUE(r.package.templateText.isEmpty()) << c.name;
    }
    // The largest accepted size is read (and refused only for want of a marker).
    EXPECT_EQ(readPackage(QByteArray(MaxPackageBytes, 'x'), secrets).status, ReadStatus::NotPackage);

    // Empty has its own text and title, while the other refusals share one text and leave the
    // title empty.
    EXPECT_EQ(refusalNotice(ReadStatus::Empty).text, QStringLiteral("你选择的文件已损坏！"));
    EXPECT_EQ(refusalNotice(ReadStatus::Empty).title, QStringLiteral("提示！"));
    for (ReadStatus s : {ReadStatus::TooLarge, ReadStatus::Unreadable, ReadStatus::NotPackage}) {
        EXPECT_EQ(refusalNotice(s).text, QStringLiteral("数据加载失败，可能数据损坏或者非岚栖专用数据文件！"));
        EXPECT_TRUE(refusalNotice(s).title.isEmpty()); // the program title
    }
}

// The fixture points the work folder into a fresh temporary folder, so the scratch file of each
// test lands there.
class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));
        ASSERT_TRUE(WorkFolder::ensure());
    }
    // The override is cleared so later tests use the normal work folder again.
    void TearDown() override { WorkFolder::setOverride(QString()); }
    // Each call writes a new file, p1.clc, p2.clc and so on, so earlier files are never
    // overwritten within a test.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("p%1.clc").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    int n = 0;
};

TEST_F(PackageFiles, TheDecipheredTextGoesToTheScratchFile)
{
    const QString plain = QStringLiteral("[BBA]\r\n[AF]\r\n\r\n\r\n\r\n<p>qvzlmkdy</p>\r\n");
    bool written = false;
    // written reports whether the deciphered text went to the scratch file.
    const ReadResult ok = loadPackageFile(write(encipher(plain)), secrets, &written);
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(written);
    EXPECT_EQ(lanqi::test::readBytes(scratchPath()), encodeGb18030(plain));

    // The scratch file is written before the marker is looked for, as the
    // loader always did; a wrong key leaves its noise there.
    const QByteArray noise = encipher(plain, QStringLiteral("other"));
    const ReadResult wrong = loadPackageFile(write(noise), secrets, &written);
    EXPECT_EQ(wrong.status, ReadStatus::NotPackage);
    EXPECT_TRUE(written);
    // The scratch file holds the noise deciphered with the test key, which shows it is written
    // before the marker check refuses the package.
    EXPECT_EQ(lanqi::test::readBytes(scratchPath()), rc4("fjordvek", noise));

    removeScratch();
    EXPECT_FALSE(QFile::exists(scratchPath()));
    // An empty file is refused as Empty before anything is written, and the scratch file removed
    // above stays absent.
    EXPECT_EQ(loadPackageFile(write({}), secrets, &written).status, ReadStatus::Empty);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(scratchPath()));
}

TEST_F(PackageFiles, OversizeAndOddFilesAreRefusedWithoutReading)
{
    // A sparse file: refused on its size alone, never read into memory.
    const QString big = write("x");
    QFile f(big);
    // A 64 MB sparse file is refused as TooLarge from its size alone.
    ASSERT_TRUE(f.resize(qint64(64) * 1024 * 1024));
    EXPECT_EQ(loadPackageFile(big, secrets).status, ReadStatus::TooLarge);
    f.remove();

    // A missing file and a folder are both Unreadable rather than Empty.
    EXPECT_EQ(loadPackageFile(dir.filePath(QStringLiteral("missing.clc")), secrets).status, ReadStatus::Unreadable);
    EXPECT_EQ(loadPackageFile(dir.path(), secrets).status, ReadStatus::Unreadable);
#ifdef Q_OS_UNIX
    // A device that yields bytes without end is refused rather than read.
    EXPECT_EQ(loadPackageFile(QStringLiteral("/dev/zero"), secrets).status, ReadStatus::Unreadable);
#endif
}

TEST(FieldRules, HeaderLines)
{
    // The codes are two-digit numbers with A to J standing for 0 to 9, so AB is 1 and BF is 15.
    const QStringList codes = {"[AB]", "[AC]", "[AD]", "[AE]", "[AF]", "[AG]", "[AH]", "[AI]",
                               "[AJ]", "[BA]", "[BB]", "[BC]", "[BD]", "[BE]", "[BF]"};
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(productCount(codes.at(n - 1)), n);
    // An empty line means a count of 0. Any other text must match a code exactly: lower case,
    // spaces, two codes, one digit or three digits all give nullopt, and so do AA (0) and BG (16).
    EXPECT_EQ(productCount(QString()), 0);
    for (const char *other : {"[AA]", "[BG]", "[CA]", "[ac]", "[AC] ", " [AC]", "AC", "[AC][AB]", "[C]", "[AAC]"})
        EXPECT_EQ(productCount(QString::fromLatin1(other)), std::nullopt) << other;

    // An empty line means off, [BT] means on, and anything else, a doubled code included, is
    // nullopt.
    EXPECT_EQ(titlesEnabled(QStringLiteral("[BT]")), true);
    EXPECT_EQ(titlesEnabled(QString()), false);
    EXPECT_EQ(titlesEnabled(QStringLiteral("[bt]")), std::nullopt);
    EXPECT_EQ(titlesEnabled(QStringLiteral("[BT][BT]")), std::nullopt);

    // The two fields are price then sold: [JS] turns both on, [JG] only price and [YS] only sold,
    // and two codes together are refused.
    EXPECT_EQ(priceSoldEnabled(QStringLiteral("[JS]")), (PriceSold{true, true}));
    EXPECT_EQ(priceSoldEnabled(QStringLiteral("[JG]")), (PriceSold{true, false}));
    EXPECT_EQ(priceSoldEnabled(QStringLiteral("[YS]")), (PriceSold{false, true}));
    EXPECT_EQ(priceSoldEnabled(QString()), (PriceSold{false, false}));
    EXPECT_EQ(priceSoldEnabled(QStringLiteral("[JG][YS]")), std::nullopt);
    EXPECT_EQ(priceSoldEnabled(QStringLiteral("[BT]")), std::nullopt);

    struct Case {
        const char *line5;
        Switches expected;
    };
    // Switches are background, text, price-and-sold and other, then four materials. BJ, ZT, YS and
    // QT set the first four and SCB to SCE the materials. Text between codes and unknown or
    // lower-case codes are ignored, not refused.
    const QList<Case> cases = {
        {"", {}},
        {"[BJ][SCB][SCC]", {true, false, false, false, {true, true, false, false}}},
        {"[SCE]xx[QT]", {false, false, false, true, {false, false, false, true}}},
        {"[ZT][YS][SCD]", {false, true, true, false, {false, false, true, false}}},
        {"[bj][SC]", {}},
        {"[BJ][ZT][YS][QT][SCB][SCC][SCD][SCE]", {true, true, true, true, {true, true, true, true}}},
    };
    for (const auto &c : cases) {
        const Switches s = switches(QString::fromLatin1(c.line5));
        EXPECT_EQ(s, c.expected) << c.line5;
        // any() is true exactly when some switch is on.
        EXPECT_EQ(s.any(), c.expected != Switches{}) << c.line5;
    }
}

TEST(FieldRules, LetterCode)
{
    // Each decimal digit becomes a letter from A to J, so 123 gives BCD. The second argument pads
    // with A to that many digits, so 6 gives AG.
    EXPECT_EQ(letterCode(0), QStringLiteral("[A]"));
    EXPECT_EQ(letterCode(123), QStringLiteral("[BCD]"));
    EXPECT_EQ(letterCode(9087), QStringLiteral("[JAIH]"));
    EXPECT_EQ(letterCode(6, 2), QStringLiteral("[AG]"));
    EXPECT_EQ(letterCode(15, 2), QStringLiteral("[BF]"));
}

TEST(GeneratedCode, LeadingLineBreaks)
{
    struct Case {
        const char *name;
        QString code;
        QString expected;
    };
    // As these cases show, a leading CR LF makes the first four characters go, whatever they are;
    // then the first five CR LF pairs left, anywhere, are removed. Eight pairs and x lose two
    // pairs and then five, leaving one pair before x.
    const QList<Case> cases = {
        {"no leading CR LF", QStringLiteral("<a>\r\n\r\n\r\n"), QStringLiteral("<a>\r\n\r\n\r\n")},
        {"leading LF alone", QStringLiteral("\n\r\n<a>"), QStringLiteral("\n\r\n<a>")},
        {"loaded template: five header breaks and the first two of the body",
         crlf5 + QStringLiteral("<a>\r\n<b>\r\n<c>\r\n<d>\r\n"), QStringLiteral("<a><b><c>\r\n<d>\r\n")},
        {"more breaks than five", QStringLiteral("\r\n").repeated(8) + QStringLiteral("x"), QStringLiteral("\r\nx")},
        {"fewer than five pairs", QStringLiteral("\r\n\r\na\r\nb"), QStringLiteral("ab")},
        {"the first four characters go whatever they are", QStringLiteral("\r\nabcdef"), QStringLiteral("cdef")},
        {"a pair split by the cut is not a pair", QStringLiteral("\r\n\r\r\nab"), QStringLiteral("\nab")},
        {"just one CR LF", QStringLiteral("\r\n"), QString()},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trimGeneratedCode(c.code), c.expected) << c.name;
}

TEST(Authoring, PackWritesTheCountAndMarkerAndReadsBack)
{
    // An editor's LF line ends become CR LF; line 1 is rewritten.
    const QString source = QStringLiteral("[A]\n[AF]\n[BT]\n[JS]\n[BJ][SCB]\n<div>\n[标题一]\n</div>\n");
    const PackResult p = pack(source, secrets);
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    const QString plain
        = QStringLiteral("[I]qvzlmkdy\r\n[AF]\r\n[BT]\r\n[JS]\r\n[BJ][SCB]\r\n<div>\r\n[标题一]\r\n</div>\r\n");
    EXPECT_EQ(p.plain, encodeGb18030(plain));
    // The package is the GB18030 text enciphered with the key, so encipher reproduces it exactly.
    EXPECT_EQ(p.package, encipher(plain));

    const ReadResult r = readPackage(p.package, secrets);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.plain, p.plain); // unpacking gives the packed text byte for byte
    EXPECT_EQ(r.package.header.mid(1), QStringList({"[AF]", "[BT]", "[JS]", "[BJ][SCB]"}));
    EXPECT_EQ(r.package.templateText, crlf5 + QStringLiteral("<div>\r\n[标题一]\r\n</div>\r\n"));

    // Packing the unpacked text again changes nothing.
    EXPECT_EQ(pack(decodeGb18030(r.plain), secrets).package, p.package);
}

TEST(Authoring, PackKeepsTheBodyExactly)
{
    struct Case {
        const char *name;
        QString source;
        QString templateText;
    };
    // Each case must come back unchanged in its body. A missing final break stays missing, lone CR
    // becomes CR LF, blank lines stay, characters outside GBK survive through GB18030, the
    // author's own marker is removed, and spaces between line-5 codes are allowed.
    const QList<Case> cases = {
        {"no final line break", QStringLiteral("\r\n\r\n\r\n\r\n\r\n<a>\r\n<b>"), crlf5 + QStringLiteral("<a>\r\n<b>")},
        {"CR line ends", QStringLiteral("\r[AB]\r\r\r\r<a>\r"), crlf5 + QStringLiteral("<a>\r\n")},
        {"blank lines kept", QStringLiteral("\n\n\n\n\n<a>\n\n\n<b>\n\n"),
         crlf5 + QStringLiteral("<a>\r\n\r\n\r\n<b>\r\n\r\n")},
        {"outside GBK", QStringLiteral("\n[AB]\n\n\n\n<p>新品🎉 €</p>\n"), crlf5 + QStringLiteral("<p>新品🎉 €</p>\r\n")},
        {"the author's own marker is removed", QStringLiteral("\n\n\n\n\n<!--qvzlmkdy--><a>\n"),
         crlf5 + QStringLiteral("<!----><a>\r\n")},
        {"spaces between line-5 codes", QStringLiteral("\n\n\n\n[BJ] [SCB]\t\n<a>\n"),
         crlf5 + QStringLiteral("<a>\r\n")},
    };
    for (const auto &c : cases) {
        const PackResult p = pack(c.source, secrets);
        ASSERT_TRUE(p.ok()) << c.name << ": " << p.error.toStdString();
        const ReadResult r = readPackage(p.package, secrets);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(r.package.templateText, c.templateText) << c.name;
    }
}

TEST(Authoring, PackRefusesWhatTheLoaderWouldMisread)
{
    struct Case {
        const char *name;
        QString source;
        const char *messageHas;
    };
    // Each refusal names the line at fault, or the bad code. A header code used again in the body
    // is refused because the loader would strip it from there too.
    const QList<Case> cases = {
        {"empty source", QString(), "前五行"},
        {"header only", QStringLiteral("\n[AB]\n\n\n\n"), "没有模板正文"},
        {"blank body", QStringLiteral("\n[AB]\n\n\n\n  \n\t\n"), "没有模板正文"},
        {"line 1 left out", QStringLiteral("[AB]\n[BT]\n[JS]\n[BJ]\n<div>\n<a>\n"), "第2行"},
        {"text on line 1", QStringLiteral("<div>\n[AB]\n\n\n\n<a>\n"), "第1行"},
        {"count code 16", QStringLiteral("\n[BG]\n\n\n\n<a>\n"), "第2行"},
        {"count code with a space", QStringLiteral("\n[AF] \n\n\n\n<a>\n"), "第2行"},
        {"one-digit count code", QStringLiteral("\n[F]\n\n\n\n<a>\n"), "第2行"},
        {"title switch in lower case", QStringLiteral("\n[AB]\n[bt]\n\n\n<a>\n"), "第3行"},
        {"two price switches", QStringLiteral("\n[AB]\n\n[JG][YS]\n\n<a>\n"), "第4行"},
        {"misspelt material switch", QStringLiteral("\n[AB]\n\n\n[BJ][SCA]\n<a>\n"), "[SCA]"},
        {"body holds a header line", QStringLiteral("\n[AB]\n[BT]\n[JS]\n\n<a>[JS]</a>\n"), "第4行"},
        {"body holds line 5", QStringLiteral("\n[AB]\n\n\n[BJ]\n<a>[BJ]</a>\n"), "第5行"},
        {"marker on line 2", QStringLiteral("\n[AB]qvzlmkdy\n\n\n\n<a>\n"), "第2行"},
    };
    for (const auto &c : cases) {
        const PackResult p = pack(c.source, secrets);
        EXPECT_FALSE(p.ok()) << c.name;
        EXPECT_TRUE(p.package.isEmpty()) << c.name;
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(c.messageHas))) << c.name << ": " << p.error.toStdString();
    }
    // An empty key or an empty marker makes pack fail as well.
    EXPECT_FALSE(pack(QStringLiteral("\n\n\n\n\n<a>\n"), {QString(), secrets.marker}).ok());
    EXPECT_FALSE(pack(QStringLiteral("\n\n\n\n\n<a>\n"), {secrets.key, QString()}).ok());
    // The body alone is MaxPackageBytes characters, so with the header the package is over the
    // limit and the message gives a size in MB.
    const QString huge = QStringLiteral("\n\n\n\n\n") + QString(MaxPackageBytes, u'x');
    EXPECT_TRUE(pack(huge, secrets).error.contains(QStringLiteral("MB")));
}

TEST(Authoring, TemplateFileEncoding)
{
    // A template file with a UTF-8 mark is read as UTF-8, and one without it as GB18030.
    EXPECT_EQ(decodeTemplateFile(QByteArray("\xEF\xBB\xBF") + QStringLiteral("价格").toUtf8()), QStringLiteral("价格"));
    EXPECT_EQ(decodeTemplateFile(encodeGb18030(QStringLiteral("价格"))), QStringLiteral("价格"));
}

// The example packages are built from their templates by the maker above; a
// change to either side without the other fails here.
TEST(ExamplePackages, MatchTheirTemplates)
{
    QTemporaryDir dir;
    // A new settings file in the temporary folder, so pack and readPackage without secrets use the
    // built-in key and marker; it is cleared at the end.
    Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini"))); // the built-in key and marker
    struct Case {
        const char *name;
        int products;
        bool titles;
        PriceSold priceSold;
        Switches switches;
    };
    const QList<Case> cases = {
        {"grid6", 6, true, {true, true}, {true, true, true, false, {}}},
        {"list12", 12, true, {true, false}, {true, true, true, true, {true, true, false, false}}},
    };
    const QString base = QStringLiteral(LANQI_SOURCE_DIR "/templates/diy/");
    // The numeral words from one to fifteen, indexed by product, since a count code allows at most
    // 15 products.
    const QStringList numerals = QStringLiteral("一 二 三 四 五 六 七 八 九 十 十一 十二 十三 十四 十五").split(u' ');
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const PackResult p = pack(decodeTemplateFile(lanqi::test::readBytes(base + name + QStringLiteral(".html"))));
        ASSERT_TRUE(p.ok()) << c.name << ": " << p.error.toStdString();
        // The committed package must match a fresh pack of its template byte for byte.
        EXPECT_EQ(p.package, lanqi::test::readBytes(base + name + QStringLiteral(".clc")))
            << c.name << " needs repacking";

        const ReadResult r = readPackage(p.package);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(productCount(r.package.header.at(1)), c.products) << c.name;
        EXPECT_EQ(titlesEnabled(r.package.header.at(2)), c.titles) << c.name;
        EXPECT_EQ(priceSoldEnabled(r.package.header.at(3)), c.priceSold) << c.name;
        EXPECT_EQ(switches(r.package.header.at(4)), c.switches) << c.name;

        // Every bracketed word is a placeholder the page fills, quoted where the
        // page searches it with quotes, and only for fields the header shows.
        QStringList allowed;
        // Each product gets a picture and a link placeholder, both quoted. Title, price and sold
        // placeholders are added only when the header turns them on.
        for (int k = 0; k < c.products; ++k) {
            const QString n = numerals.at(k);
            allowed << QStringLiteral("\"[图片%1]\"").arg(n) << QStringLiteral("\"[连接%1]\"").arg(n);
            if (c.titles)
                allowed << QStringLiteral("[标题%1]").arg(n);
            if (c.priceSold.price)
                allowed << QStringLiteral("[价格%1]").arg(n);
            if (c.priceSold.sold)
                allowed << QStringLiteral("[已售%1]").arg(n);
        }
        const Switches &s = c.switches;
        // Colour and material placeholders are allowed only when their line-5 switch is on; the
        // materials are quoted, the colours are not.
        for (const auto &[on, word] : {std::pair{s.background, "[背景颜色]"},
                                       {s.text, "[字体颜色]"},
                                       {s.priceSold, "[价售颜色]"},
                                       {s.other, "[其他颜色]"},
                                       {s.materials[0], "\"[素材一]\""},
                                       {s.materials[1], "\"[素材二]\""},
                                       {s.materials[2], "\"[素材三]\""},
                                       {s.materials[3], "\"[素材四]\""}}) {
            if (on)
                allowed << QString::fromUtf8(word);
        }
        QString rest = r.package.templateText;
        for (const QString &word : allowed) {
            EXPECT_TRUE(rest.contains(word)) << c.name << " never uses " << word.toStdString();
            // Each placeholder is replaced with X rather than removed, so the text on either side
            // cannot join into a new bracketed word or a pair of quotes.
            rest.replace(word, QStringLiteral("X"));
        }
        // Any bracket pair left with no space or closing bracket inside it is a placeholder the
        // header does not allow.
        const auto stray = QRegularExpression(QStringLiteral("\\[[^\\]\\s]*\\]")).match(rest);
        EXPECT_FALSE(stray.hasMatch()) << c.name << " holds " << stray.captured().toStdString();
        EXPECT_FALSE(rest.contains(u'"' + QString(u'"'))) << c.name << " holds a doubled quote outside a placeholder";
    }
    Settings::setFile(QString());
}
