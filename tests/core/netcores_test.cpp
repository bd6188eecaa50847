// The pure parts behind smart fill and the update check: cutting an item page,
// the bundle's price arithmetic, charset declarations, the news page's links
// and version comparison.
#include "core/itempage.h"
#include "core/pricerules.h"
#include "core/textcodec.h"
#include "core/updatelinks.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace lanqi;

namespace {
// Stands for an absent optional, so a check can tell no result from an empty text, and a failure
// message shows which of the two it got.
const QString None = QStringLiteral("<none>");
QString shown(const std::optional<QString> &v) { return v ? *v : None; }
} // namespace

// The piece starts right after the first start marker and runs to the next start marker or to the
// page's end. The end marker is looked for only inside that piece, and where it is missing the
// whole piece is kept.
TEST(ItemPage, TwoMarkerRule)
{
    // The end marker holds the site's suffix, so the cut title comes back without it.
    const MarkerPair title{QStringLiteral("<title>"), QStringLiteral("-淘宝网</title>")};
    struct Case {
        const char *name;
        QString page;
        MarkerPair markers;
        QString expected;
    };
    // The fourth case traced: after the first "<title>" the piece is "A", cut at the second
    // "<title>". "-淘宝网</title>" is not in "A", so "A" comes back whole.
    const QList<Case> cases = {
        {"between the markers", QStringLiteral("<head><title>纯棉T恤-淘宝网</title></head>"), title,
         QStringLiteral("纯棉T恤")},
        {"no start marker leaves the box alone", QStringLiteral("<head></head>"), title, None},
        {"no end marker keeps the rest", QStringLiteral("<title>纯棉T恤 - 天猫</title>"), title,
         QStringLiteral("纯棉T恤 - 天猫</title>")},
        {"the piece stops at a second start marker", QStringLiteral("<title>A<title>B-淘宝网</title>"), title,
         QStringLiteral("A")},
        {"the end marker is looked for only in that piece",
         QStringLiteral("<title>A<title>B-淘宝网</title>"),
         {QStringLiteral("<title>"), QStringLiteral("B")},
         QStringLiteral("A")},
        {"start marker at the very end gives the empty text", QStringLiteral("x<title>"), title, QString()},
        {"case-sensitive", QStringLiteral("<TITLE>A-淘宝网</title>"), title, None},
        {"empty start marker finds nothing", QStringLiteral("abc"), {QString(), QStringLiteral("b")}, None},
        {"empty end marker keeps the piece",
         QStringLiteral("<b>x</b>"),
         {QStringLiteral("<b>"), QString()},
         QStringLiteral("x</b>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(cutBetween(c.page, c.markers)), c.expected) << c.name;
}

TEST(ItemPage, CutsPicturePriceAndTitleEachOnItsOwn)
{
    // The three marker pairs go in the order picture, price, title, matching the fields read
    // below.
    const ItemMarkers markers{
        {QStringLiteral("<img id=\"J_ImgBooth\" data-src=\""), QStringLiteral("\"  data-hasZoom=\"700\" />")},
        {QStringLiteral("<em class=\"tb-rmb-num\">"), QStringLiteral("</em></strong>")},
        {QStringLiteral("<title>"), QStringLiteral("-淘宝网</title>")}};
    const QString page
        = QStringLiteral("<title>夏季连衣裙-淘宝网</title>"
                         "<img id=\"J_ImgBooth\" data-src=\"http://img.example/1.jpg\"  data-hasZoom=\"700\" />"
                         "<strong><em class=\"tb-rmb-num\">98.00 - 128.00</em></strong>");
    const ItemFields all = cutItemPage(page, markers);
    EXPECT_EQ(shown(all.picture), QStringLiteral("http://img.example/1.jpg"));
    EXPECT_EQ(shown(all.price), QStringLiteral("98.00 - 128.00"));
    EXPECT_EQ(shown(all.title), QStringLiteral("夏季连衣裙"));

    // Removing the class attribute spoils only the price's start marker, so the price is absent
    // while the title is still cut.
    const ItemFields noPrice = cutItemPage(QString(page).remove(QStringLiteral("class=\"tb-rmb-num\"")), markers);
    EXPECT_FALSE(noPrice.price.has_value());
    EXPECT_EQ(shown(noPrice.title), QStringLiteral("夏季连衣裙"));
}

// The parameter name charset matches in any case and with blanks around the equals sign. The value
// loses its quotes and comes back in lower case. A longer name such as xcharset does not count.
TEST(Charset, DeclaredInTheHeaderOrThePage)
{
    const QList<QPair<QString, QString>> headers = {
        {"text/html; charset=GBK", "gbk"},
        {"text/html;charset=\"UTF-8\"", "utf-8"},
        {"text/html", ""},
        {"text/html; foo=1; CharSet = gb2312", "gb2312"},
        {"", ""},
        {"text/html; xcharset=utf-8", ""},
    };
    for (const auto &[header, expected] : headers)
        EXPECT_EQ(charsetFromContentType(header), expected) << qPrintable(header);

    // In a page only a charset inside a meta tag counts, and only near the top: with 5000 blanks
    // in front, the declaration is no longer looked at.
    const QList<QPair<QByteArray, QString>> pages = {
        {"<html><head><meta charset=\"gbk\"></head>", "gbk"},
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">", "utf-8"},
        {"<meta name=description content=charset><meta charset=gb2312>", "gb2312"},
        {"<html><body>charset=utf-8</body>", ""},
        {QByteArray(5000, ' ') + "<meta charset=\"utf-8\">", ""}, // too far down to count
    };
    for (const auto &[page, expected] : pages)
        EXPECT_EQ(charsetFromHtml(page), expected) << page.left(80).constData();
}

TEST(Charset, DecodesByName)
{
    // Six bytes that both the GBK and the gb2312 names must turn into the same three characters.
    // The third check gives the same text as UTF-8.
    const QByteArray gbk = QByteArray::fromHex("e1b6d4c6d5ab");
    EXPECT_EQ(decodeCharset(gbk, QStringLiteral("GBK")).value_or(None), QStringLiteral("岫云斋"));
    EXPECT_EQ(decodeCharset(gbk, QStringLiteral("gb2312")).value_or(None), QStringLiteral("岫云斋"));
    EXPECT_EQ(decodeCharset(QStringLiteral("岫云斋").toUtf8(), QStringLiteral("utf-8")).value_or(None),
              QStringLiteral("岫云斋"));
    // An unknown or empty charset name gives no text at all rather than a guess.
    EXPECT_FALSE(decodeCharset(gbk, QStringLiteral("no-such-charset")).has_value());
    EXPECT_FALSE(decodeCharset(gbk, QString()).has_value());
}

TEST(Prices, ReadsTheLeadingNumber)
{
    // Blanks, tabs and line ends are skipped even between digits and after the sign, so " 1 50"
    // reads as 150 and "- 5" as -5. Reading stops at the first other character, giving 1.2 for
    // "1.2.3" and 1 for "1e3". Text that does not open with a number reads as 0, as "￥98" does.
    const QList<QPair<QString, double>> cases = {
        {"118", 118},     {"98.00 - 128.00", 98},
        {" 1 50", 150},   {"12.5元", 12.5},
        {"￥98", 0},      {"", 0},
        {"abc", 0},       {"-5", -5},
        {"- 5", -5},      {"+7", 7},
        {".5", 0.5},      {"5.", 5},
        {"1.2.3", 1.2},   {"-", 0},
        {".", 0},         {"1e3", 1},
        {"\t3\r\n4", 34}, {"0.1", 0.1},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(readPrice(text), expected) << qPrintable(text);
    // Four hundred nines overflow a double and read as infinity. A 1 placed four hundred digits
    // after the point falls below the smallest double and reads as 0.
    EXPECT_TRUE(std::isinf(readPrice(QString(400, u'9'))));
    EXPECT_EQ(readPrice(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
}

TEST(Prices, WritesTheShortestFormWithFifteenDigits)
{
    // Values are rounded to 15 significant digits, and trailing zeros after the point are dropped.
    // 0.3 - 0.1 is 0.19999999999999998 as a double and becomes "0.2". 123456789012345678 keeps 15
    // digits and fills the rest with zeros instead of using an exponent.
    const QList<QPair<double, QString>> cases = {
        {30, "30"},
        {12.5, "12.5"},
        {0.3 - 0.1, "0.2"},
        {-18, "-18"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {0.000012, "0.000012"},
        {1.0 / 3, "0.333333333333333"},
        {99.995, "99.995"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatPrice(value).value_or(None), expected) << value;
    // Infinity and NaN have no written form, so nothing is offered for a box.
    EXPECT_FALSE(formatPrice(HUGE_VAL).has_value());
    EXPECT_FALSE(formatPrice(std::nan("")).has_value());
}

// From the cases: the regular price is price 1 plus price 2, the saving is regular minus bundle,
// and the bundle is regular minus saving. Each write runs the rule of the box it wrote, and no
// write is made when the box already holds that text.
TEST(Prices, CascadeRunsUntilAWriteChangesNothing)
{
    using B = PriceBox;
    struct Case {
        const char *name;
        PriceTexts before; // bundle, regular, saving, price 1, price 2
        B changed;         // the box just typed into (its new text is in before)
        PriceTexts after;
        QList<B> writes;
        QList<B> caret;
    };
    // The third case traced: price 1 of 50 gives a regular price of 50 + 98 = 148, then a saving
    // of 148 - 88 = 60. The bundle rule then gives 148 - 60 = 88, the text already there, so the
    // chain ends after two writes.
    const QList<Case> cases = {
        {"bundle typed: the saving follows",
         {"100", "118", "30", "98", "98"},
         B::Bundle,
         {"100", "118", "18", "98", "98"},
         {B::Saving},
         {B::Saving, B::Bundle}},
        {"saving typed: the bundle follows",
         {"100", "118", "20", "98", "98"},
         B::Saving,
         {"98", "118", "20", "98", "98"},
         {B::Bundle},
         {B::Bundle, B::Saving}},
        {"price 1 typed: regular, saving, then the same bundle",
         {"88", "118", "30", "50", "98"},
         B::Price1,
         {"88", "148", "60", "50", "98"},
         {B::Regular, B::Saving},
         {B::Saving}},
        {"the bundle rewritten in its shortest form",
         {"88.0", "118", "30", "98", "98"},
         B::Price2,
         {"88", "196", "108", "98", "98"},
         {B::Regular, B::Saving, B::Bundle},
         {B::Bundle, B::Saving}},
        {"a price range counts as its first number",
         {"88", "118", "30", "98.00 - 128.00", "98"},
         B::Price1,
         {"88", "196", "108", "98.00 - 128.00", "98"},
         {B::Regular, B::Saving},
         {B::Saving}},
        {"regular typed",
         {"88", "100.5", "30", "98", "98"},
         B::Regular,
         {"88", "100.5", "12.5", "98", "98"},
         {B::Saving},
         {B::Saving}},
        {"nothing to change",
         {"88", "118", "30", "98", "20"},
         B::Bundle,
         {"88", "118", "30", "98", "20"},
         {},
         {B::Bundle}},
        {"the bundle being typed keeps its point",
         {"99.", "118", "30", "98", "98"},
         B::Bundle,
         {"99.", "118", "19", "98", "98"},
         {B::Saving},
         {B::Saving, B::Bundle}},
        {"the saving being typed keeps its point",
         {"88", "118", "5.", "98", "98"},
         B::Saving,
         {"113", "118", "5.", "98", "98"},
         {B::Bundle},
         {B::Bundle, B::Saving}},
        {"a cleared bundle stays empty",
         {"", "118", "30", "98", "98"},
         B::Bundle,
         {"", "118", "118", "98", "98"},
         {B::Saving},
         {B::Saving, B::Bundle}},
        // Beyond 15 digits each pass through the written form moves the
        // numbers, and the saving and the bundle used to creep for 16 writes.
        {"past 15 digits the typed saving stays",
         {"2", "15868615640779956", "99814981597444538", "0", "0"},
         B::Saving,
         {"-83946365956664600", "15868615640779956", "99814981597444538", "0", "0"},
         {B::Bundle},
         {B::Bundle, B::Saving}},
        {"past 15 digits no box is written twice",
         {"1857566182116932", "0", "0", "1065712311741714", "0"},
         B::Price1,
         {"1857566182116930", "1065712311741710", "-791853870375222", "1065712311741714", "0"},
         {B::Regular, B::Saving, B::Bundle},
         {B::Bundle, B::Saving}},
        {"a sum too large to write stops the chain",
         {"88", "118", "30", QString(309, u'9'), QString(309, u'9')},
         B::Price1,
         {"88", "118", "30", QString(309, u'9'), QString(309, u'9')},
         {},
         {}},
    };
    for (const auto &c : cases) {
        // A 309-digit price reads as infinity, so the regular sum has no written form. The cascade
        // then stops with no writes and no caret moves.
        PriceTexts texts = c.before;
        // In these cases the box just typed into keeps its text, so "99." and "5." stay as typed.
        // By contrast, "88.0" in the price 2 case is not the typed box and is rewritten as "88".
        // An empty bundle reads as 0, so the saving becomes 118 and the bundle is not written back
        // as "0".
        const PriceCascade cascade = runPriceRules(texts, c.changed);
        EXPECT_EQ(texts, c.after) << c.name;
        QList<B> written;
        for (const auto &w : cascade.writes)
            written << w.box;
        EXPECT_EQ(written, c.writes) << c.name;
        // The caret goes to the end of each bundle or saving box the cascade touched, the typed
        // box included. In the price 2 case the bundle, written last, comes before the saving.
        EXPECT_EQ(cascade.caretToEnd, c.caret) << c.name;
    }
}

// priceRule takes a single step: price 1 of 50 with price 2 of 98 gives one write, 148 into the
// regular price.
TEST(Prices, OneRuleAtATimeForAPageThatTypes)
{
    PriceTexts texts{"88", "118", "30", "50", "98"};
    const auto write = priceRule(texts, PriceBox::Price1);
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->box, PriceBox::Regular);
    EXPECT_EQ(write->text, QStringLiteral("148"));
    // Only the bundle and saving boxes move the caret to the end after a change, as the caret
    // lists above show.
    EXPECT_TRUE(caretToEndAfterChange(PriceBox::Bundle));
    EXPECT_TRUE(caretToEndAfterChange(PriceBox::Saving));
    EXPECT_FALSE(caretToEndAfterChange(PriceBox::Regular));
    EXPECT_FALSE(caretToEndAfterChange(PriceBox::Price2));
}

TEST(Prices, ImportSetsTheBoxesInOrderAsTypingWould)
{
    // The five price lines of a data file, bundle first; each changed box runs
    // its rules before the next line comes, so the file's own regular price and
    // saving give way to the sums.
    const QStringList lines = {"88", "118", "30", "98", "98"};
    struct Case {
        const char *name;
        PriceTexts before;
        PriceTexts after;
    };
    // Into empty boxes, the last two lines decide the result. Price 1 of 98 makes the regular
    // price 98 + 0, and price 2 of 98 makes it 196. The saving then becomes 196 - 88 = 108, and
    // the bundle rule finds 88 already there. Setting a box to the text it already holds runs
    // nothing.
    const QList<Case> cases = {
        {"into empty boxes", {"", "", "", "", ""}, {"88", "196", "108", "98", "98"}},
        {"into the same texts nothing runs", {"88", "118", "30", "98", "98"}, {"88", "118", "30", "98", "98"}},
    };
    for (const auto &c : cases) {
        PriceTexts texts = c.before;
        for (int i = 0; i < PriceBoxCount; ++i)
            setPriceText(texts, static_cast<PriceBox>(i), lines.at(i));
        EXPECT_EQ(texts, c.after) << c.name;
    }
}

TEST(UpdateLinks, Base)
{
    // The base keeps everything up to the last slash of the path and gains a slash after a bare
    // host. Back slashes turn into slashes, and an address with no scheme and host gives an empty
    // base.
    const QList<QPair<QString, QString>> cases = {
        {"http://h.example/webshow/news.asp?id=3", "http://h.example/webshow/"},
        {"http://h.example", "http://h.example/"},
        {"http://h.example/", "http://h.example/"},
        {"http:\\\\h.example\\a\\b.htm", "http://h.example/a/"},
        {"news.htm", ""},
    };
    for (const auto &[address, base] : cases)
        EXPECT_EQ(linkBase(address), base) << qPrintable(address);
}

TEST(UpdateLinks, CollectsAsThePageHasAlwaysBeenRead)
{
    const QString page = QStringLiteral("http://h.example/webshow/news.asp?id=3");
    struct Case {
        const char *name;
        QString text;
        QStringList links;
    };
    // Relative values are joined to the base after losing one leading slash or back slash. Values
    // holding "#", "+", a blank or an upper-case MAILTO are dropped, while a lower-case mailto
    // passes as it is.
    const QList<Case> cases = {
        {"relative",
         " <a href=\"down/岚栖淘宝装修助手1.0.7.rar\">",
         {"http://h.example/webshow/down/岚栖淘宝装修助手1.0.7.rar"}},
        {"leading slash is dropped, not the root",
         " <a href=\"/down/a.rar\">",
         {"http://h.example/webshow/down/a.rar"}},
        {"leading back slash too", " <a href='\\down\\a.rar'>", {"http://h.example/webshow/down\\a.rar"}},
        {"absolute unchanged", " <a href=\"http://o.example/x.htm\">", {"http://o.example/x.htm"}},
        {"unquoted, ended by >", " <a href=x.htm>y</a>", {"http://h.example/webshow/x.htm"}},
        {"hash", " <a href=\"news.asp#top\">", {}},
        {"plus", " <a href=\"a+b.htm\">", {}},
        {"blank", " <a href=\"a b.htm\">", {}},
        {"MAILTO", " <a href=\"MAILTO:x@example.com\">", {}},
        {"mailto in lower case passes", " <a href=\"mailto:x@example.com\">", {"mailto:x@example.com"}},
        {"href at the first character is not seen",
         "href=\"a.htm\" href=\"b.htm\"",
         {"http://h.example/webshow/b.htm"}},
        {"HREF is not href", " <A HREF=\"a.htm\">", {}},
        {"no end within 300 characters", QStringLiteral(" href=\"") + QString(400, u'a'), {}},
        {"an empty href is the base", " <a href=\"\">", {"http://h.example/webshow/"}},
        {"text order, each href once",
         " <a href=\"1.htm\"><link href='2.css'>",
         {"http://h.example/webshow/1.htm", "http://h.example/webshow/2.css"}},
        {"hrefs inside one another share their end",
         " hrefhref=\"a.htm\"",
         {"http://h.example/webshow/ref=", "http://h.example/webshow/a.htm"}},
        {"a refused character spoils only its own candidate",
         " href=\"a b\" href=\"c.htm\" href='#'",
         {"http://h.example/webshow/c.htm"}},
        {"MAILTO beyond a candidate's end does not spoil it",
         " href=\"x.htm\" href=\"MAILTO:y\" href=\"z.htm\"",
         {"http://h.example/webshow/x.htm", "http://h.example/webshow/z.htm"}},
        {"MAILTO before an href is not in it",
         " MAILTO href=\"MAILTO:y\" href=\"a.htm\"",
         {"http://h.example/webshow/a.htm"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(collectLinks(page, c.text), c.links) << c.name;
    // With a bare host as the page, the base gains its slash before the relative link is joined.
    EXPECT_EQ(collectLinks(QStringLiteral("http://h.example"), QStringLiteral(" href=\"a.rar\"")),
              QStringList{QStringLiteral("http://h.example/a.rar")});
}

TEST(UpdateLinks, LargePagesAreReadInOnePass)
{
    // 2 MB of "href" took some 6 s on a debug build when every one looked at
    // its 300 characters; one pass takes a small part of a second.
    const QString page = QStringLiteral("href").repeated(512 * 1024) + QStringLiteral(" <a href=\"a.rar\">");
    // The page holds 512 × 1024 repeats of "href" ahead of one real link, which must still be the
    // only one found. The time limit is scaled by LANQI_TIME_FACTOR.
    QElapsedTimer clock;
    clock.start();
    const QStringList links = collectLinks(QStringLiteral("http://h.example/"), page);
    EXPECT_LT(clock.elapsed(), 2000 * LANQI_TIME_FACTOR);
    EXPECT_EQ(links.size(), 1);

    // A walk that has what it wants stops there.
    int seen = 0;
    // The callback returns true after the first link and false after the second, so the third is
    // never handed over and seen stays at 2.
    forEachLink(QStringLiteral("http://h.example/"), QStringLiteral(" href=\"1\" href=\"2\" href=\"3\""),
                [&](const QString &) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(UpdateLinks, VersionsCompareAsNumbers)
{
    // value() throws on text with no version, so only parseable strings go through v.
    auto v = [](const char *t) { return parseVersion(QString::fromUtf8(t)).value(); };
    // Parsing drops a leading letter and any text after the digits, and an empty part after a
    // final dot is not kept.
    EXPECT_EQ(v("1.0.60"), QStringList({"1", "0", "60"}));
    EXPECT_EQ(v("V1.0.7"), QStringList({"1", "0", "7"}));
    EXPECT_EQ(v("1.0.7正式版"), QStringList({"1", "0", "7"}));
    EXPECT_EQ(v("1.0."), QStringList({"1", "0"}));
    EXPECT_FALSE(parseVersion(QStringLiteral("最新版")).has_value());

    // Parts compare as whole numbers, not as text, so 60 beats 7 and 06 equals 6. A missing part
    // counts as 0, so 1.0 equals 1.0.0. Parts longer than any machine integer, as in the last
    // pair, still compare digit by digit.
    const QList<std::tuple<const char *, const char *, int>> cases = {
        {"1.0.7", "1.0.6", 1},  {"1.0.6", "1.0.6", 0},
        {"1.0.60", "1.0.6", 1}, {"1.0.5", "1.0.6", -1},
        {"1.0.60", "1.0.7", 1}, {"1.1", "1.0.99", 1},
        {"1.0", "1.0.0", 0},    {"2", "1.9.9", 1},
        {"1.0.06", "1.0.6", 0}, {"1.0.123456789012345678901", "1.0.123456789012345678900", 1},
    };
    for (const auto &[a, b, expected] : cases)
        EXPECT_EQ(compareVersions(v(a), v(b)), expected) << a << " vs " << b;
}

// A link qualifies when it starts with http or https in any case, holds the product name with a
// version after it, and names a .rar archive. Among several, the highest version wins, and for a
// tie the earlier link wins.
TEST(UpdateLinks, NewestArchiveOfTheProduct)
{
    const QString name = QStringLiteral("岚栖淘宝装修助手");
    auto link
        = [&](const QString &v) { return QStringLiteral("http://h.example/d/") + name + v + QStringLiteral(".rar"); };
    struct Case {
        const char *name;
        QStringList links;
        QString link; // empty: none
        QString version;
    };
    const QList<Case> cases = {
        {"one archive", {"http://h.example/a.htm", link("1.0.7")}, link("1.0.7"), "1.0.7"},
        {"newest of several, wherever it stands",
         {link("1.0.7"), link("1.0.60"), link("1.0.5")},
         link("1.0.60"),
         "1.0.60"},
        {"equal versions: the first", {link("1.0.7"), link("1.0.7") + "?b"}, link("1.0.7"), "1.0.7"},
        {"another program's archive", {"http://h.example/d/other1.0.9.rar"}, {}, {}},
        {"no rar", {QStringLiteral("http://h.example/d/") + name + "1.0.9.zip"}, {}, {}},
        {"no version", {link("")}, {}, {}},
        {"only http and https",
         {QStringLiteral("ftp://h.example/") + name + "1.0.9.rar",
          QStringLiteral("javascript:get('") + name + "1.0.9.rar')",
          QStringLiteral("HTTPS://h.example/") + name + "1.0.8.rar"},
         QStringLiteral("HTTPS://h.example/") + name + "1.0.8.rar",
         "1.0.8"},
        {"version up to a second product name",
         {QStringLiteral("http://h.example/") + name + "1.0.9/" + name + ".rar"},
         QStringLiteral("http://h.example/") + name + "1.0.9/" + name + ".rar",
         "1.0.9/"},
    };
    for (const auto &c : cases) {
        // In the last case the version text runs from the product name up to its second
        // appearance, so it keeps the slash: "1.0.9/".
        const auto offer = newestArchive(c.links, name);
        EXPECT_EQ(offer ? offer->link : QString(), c.link) << c.name;
        EXPECT_EQ(offer ? offer->versionText : QString(), c.version) << c.name;
    }
}
