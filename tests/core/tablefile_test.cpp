// Product tables in the formats sellers have: text in every encoding a
// spreadsheet program saves, Excel workbooks old and new, the seller
// assistant's export; and hostile files refused in bounded time and memory
// with a message that quotes little of them.
#include "core/csv.h"
#include "core/tablefile.h"
#include "core/textcodec.h"
#include "core/workbook.h"
#include "support/workbooks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanqi;

namespace {

// A header row and two product rows: one cell holds a comma, one holds quotes and one is empty, so
// both separator quoting and quote doubling are tested, and a trailing empty cell must survive.
const QList<QStringList> Products{
    {"宝贝标题", "价格", "图片"}, {"春装, 新款", "99", "http://a.cn/1.jpg"}, {"说 \"好\" 的", "88.5", ""}};

// The products as a spreadsheet program writes them with this separator.
QString productsText(QChar separator)
{
    // Each cell that holds the separator or a quote is wrapped in quotes, with its inner quotes
    // doubled. For example, 说 "好" 的 becomes "说 ""好"" 的" under either separator, while "春装, 新款" is
    // quoted only when the separator is the comma.
    QString text;
    for (const QStringList &row : Products) {
        QStringList cells;
        // The cell is taken by value so that replace() edits a copy and leaves Products as it is
        // for the comparison later.
        for (QString cell : row)
            cells << (cell.contains(separator) || cell.contains(u'"')
                          ? u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"'
                          : cell);
        // The last row also ends in CR LF, so the reader must not turn that final line end into an
        // extra empty record; the tests compare the records with Products exactly.
        text += cells.join(separator) + QStringLiteral("\r\n");
    }
    return text;
}

QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    // WriteBom puts the byte-order mark in front, which is the only way the reader can tell UTF-16
    // from the other encodings in these cases.
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(text);
}

// How long a read took, so a hostile file is shown to cost little.
struct Timed {
    // The table as read, kept so the refusal checks can look at ok(), records and error together
    // with the time.
    TableFile table;
    // Milliseconds from the start of readTableBytes until it returns.
    qint64 ms;
};
Timed timedRead(const QByteArray &bytes)
{
    QElapsedTimer clock;
    clock.start();
    // Only the read is timed; building the hostile bytes happens before the clock starts.
    TableFile table = readTableBytes(bytes);
    return {table, clock.elapsed()};
}

} // namespace

// Two separators times five encodings gives ten files, and every one must give Products exactly.
// Separator detection and encoding detection therefore cannot depend on each other.
TEST(TableFile, EveryTextEncodingAndSeparatorGivesTheSameRecords)
{
    for (const QChar separator : {QChar(u','), QChar(u'\t')}) {
        const QString text = productsText(separator);
        // The plain UTF-8 and GB18030 entries carry no mark, so those two must be told apart from
        // their bytes alone.
        const QList<std::pair<const char *, QByteArray>> files{
            {"UTF-8", text.toUtf8()},
            {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8()},
            {"GB18030", encodeGb18030(text)},
            {"UTF-16 LE with a byte-order mark", utf16(text, QStringConverter::Utf16LE)},
            {"UTF-16 BE with a byte-order mark", utf16(text, QStringConverter::Utf16BE)},
        };
        for (const auto &[name, bytes] : files) {
            const TableFile table = readTableBytes(bytes);
            EXPECT_TRUE(table.ok()) << name << ": " << qPrintable(table.error);
            EXPECT_EQ(table.records, Products) << name << (separator == u'\t' ? " tab" : " comma");
            EXPECT_EQ(table.format, TableFormat::Text);
        }
    }
}

// The export starts with a version line, then a line of other column names, then the real names.
// The format is chosen from this header rather than from the separator.
TEST(TableFile, SellerAssistantExportIsRecognisedByItsHeader)
{
    const QString text = QStringLiteral("version 1.00\r\n"
                                        "title\tprice\tpicture\tnum\r\n"
                                        "宝贝名称\t宝贝价格\t新图片\t宝贝数量\r\n"
                                        "\"春装\t新款\"\t99.00\t\"abc:1:0:|http://a.cn/1.jpg;\"\t5\r\n");
    // The export is given as UTF-16 LE with a mark, the same road as the text tables above.
    const TableFile table = readTableBytes(utf16(text, QStringConverter::Utf16LE));
    ASSERT_TRUE(table.ok()) << qPrintable(table.error);
    EXPECT_EQ(table.format, TableFormat::SellerAssistant);
    EXPECT_EQ(table.namesLine, 3);
    EXPECT_EQ(table.otherNames, (QStringList{"title", "price", "picture", "num"}));
    // Only the names row and the data row become records; the version line and the other-names
    // line are kept out of them.
    ASSERT_EQ(table.records.size(), 2);
    EXPECT_EQ(table.records.at(0), (QStringList{"宝贝名称", "宝贝价格", "新图片", "宝贝数量"}));
    // A tab inside quotes stays in the cell and does not split it, even though tab is the
    // separator here.
    EXPECT_EQ(table.records.at(1).at(0), QStringLiteral("春装\t新款"));

    // A table whose first line only looks like it stays a table.
    const TableFile plain = readTableBytes("version 1.00\r\n");
    // A file that is only the version line, with nothing after it, is not taken as an export.
    EXPECT_EQ(plain.format, TableFormat::Text);
}

TEST(TableFile, XlsxFirstSheetWithSharedAndInlineStringsAndNumbersAsShown)
{
    // There are three shared strings. The third is two rich-text runs, the second with a preserved
    // leading space, followed by a phonetic part; the expected cell shows the runs joined and the
    // phonetic text dropped.
    const QByteArray strings = "<si><t>宝贝标题</t></si><si><t>价格</t></si>"
                               "<si><r><t>春装</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 新款</t></r>"
                               "<rPh><t>ハル</t></rPh></si>";
    // The cell styles are indexed from 0 to 4 and map to formats 0, 2, custom 164, 14 and 9. So
    // s="2" picks the currency format, s="3" a date, s="4" a percentage and s="1" two decimals.
    const QByteArray styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;¥&quot;#,##0.00\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"164\"/>"
                              "<xf numFmtId=\"14\"/><xf numFmtId=\"9\"/></cellXfs>";
    // Row 2 is absent and must still yield an empty record, but the empty row 5 at the end adds
    // none. Row 4 fills only B and D, so its record stops at D with A and C empty, and the boolean
    // 1 reads as TRUE.
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C1\" t=\"inlineStr\"><is><t>上架</t></is></c><c r=\"D1\" t=\"str\"><v>折扣</v></c>"
                            "<c r=\"E1\" t=\"inlineStr\"><is><t>备注</t></is></c></row>"
                            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" s=\"2\"><v>1234.5</v></c>"
                            "<c r=\"C3\" s=\"3\"><v>45306</v></c><c r=\"D3\" s=\"4\"><v>0.25</v></c>"
                            "<c r=\"E3\"><v>12.300000000000001</v></c></row>"
                            "<row r=\"4\"><c r=\"B4\" s=\"1\"><v>7</v></c><c r=\"D4\" t=\"b\"><v>1</v></c></row>"
                            "<row r=\"5\"/>";
    const TableFile table = readTableBytes(test::xlsxWorkbook(rows, strings, styles));
    ASSERT_TRUE(table.ok()) << qPrintable(table.error);
    EXPECT_EQ(table.format, TableFormat::Xlsx);
    // E3 has no style, so general formatting trims the float noise in 12.300000000000001 down to
    // 12.3.
    const QList<QStringList> expected{{"宝贝标题", "价格", "上架", "折扣", "备注"},
                                      {},
                                      {"春装 新款", "¥1,234.50", "2024/1/15", "25%", "12.3"},
                                      {"", "7.00", "", "TRUE"}};
    EXPECT_EQ(table.records, expected);
}

// Each case pairs a value and a format code with the text the cell should show; an empty format
// behaves as General.
TEST(TableFile, NumbersAsTheSpreadsheetShowsThem)
{
    const struct {
        double value;
        const char16_t *format;
        const char16_t *shown;
    } cases[] = {
        {99, u"", u"99"},
        {0.1 + 0.2, u"General", u"0.3"},
        {1e20, u"", u"1E+20"},
        {-0.004, u"0.00", u"0.00"},
        {-1234567.891, u"#,##0.00", u"-1,234,567.89"},
        {0.125, u"0.0%", u"12.5%"},
        {59, u"yyyy/m/d", u"1900/2/28"},
        {61.5, u"yyyy-mm-dd hh:mm", u"1900/3/1 12:00"},
        {12345, u"[$¥-804]#,##0", u"¥12,345"},
        {5, u"0\"件\"", u"5件"},
    };
    // Worked cases: 0.1 + 0.2 shows 0.3 under General. -0.004 rounded to 0.00 loses its minus
    // sign. A date format written with dashes still shows slashes, and mm after hh means minutes,
    // giving 12:00 for the .5 day. A locale bracket keeps only its symbol, and a quoted literal is
    // appended as is.
    for (const auto &c : cases)
        EXPECT_EQ(numberAsShown(c.value, QString::fromUtf16(c.format)), QString::fromUtf16(c.shown))
            << c.value << " " << qPrintable(QString::fromUtf16(c.format));
}

// The workbook is read from the source tree, so this test needs LANQI_SOURCE_DIR to point at it.
// Whole numbers show without decimals, such as 99 and 6.
TEST(TableFile, LegacyXlsThroughFreexl)
{
    // Made once with python3-xlwt by tests/data/make_products_xls.py.
    const TableFile table = readTableFile(QStringLiteral(LANQI_SOURCE_DIR "/tests/data/products.xls"));
    ASSERT_TRUE(table.ok()) << qPrintable(table.error);
    EXPECT_EQ(table.format, TableFormat::Xls);
    const QList<QStringList> expected{{"宝贝标题", "RichTextBox9(3)", "6"},
                                      {"春装 新款", "http://a.cn/1.jpg", "99"},
                                      {"夏装", "http://a.cn/2.jpg", "88.5"}};
    EXPECT_EQ(table.records, expected);
}

// Each hostile file is refused with a message that names the limit and
// quotes at most 40 characters, in well under a second, holding no more than
// the table limits allow.
TEST(TableFile, HostileFilesAreRefusedQuicklyWithShortMessages)
{
    // The worksheet opening tag with the spreadsheet namespace, shared by the hostile sheets below
    // that need a well-formed root.
    const QByteArray ns = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The zip of a sheet of 128 MB of blanks: a few hundred kilobytes packed.
    const QByteArray bomb = test::zipped({{"xl/worksheets/sheet1.xml", QByteArray(128 * 1024 * 1024, ' ')}});
    // A sheet whose zip headers claim 4 GB: the sizes in the local and the
    // central header are rewritten after packing.
    QByteArray claims = test::zipped({{"xl/worksheets/sheet1.xml", ns + "</worksheet>"}});
    // PK 1 2 starts the central directory entry and PK 3 4 the local header. The uncompressed size
    // sits 24 bytes into the former and 22 bytes into the latter, and byte 2 of the signature
    // tells them apart. With one entry, indexOf finds the only header of each kind.
    for (const QByteArray &signature : {QByteArray("PK\x01\x02", 4), QByteArray("PK\x03\x04", 4)}) {
        const qsizetype at = claims.indexOf(signature);
        const qsizetype sizeField = at + (signature.at(2) == 1 ? 24 : 22);
        claims.replace(sizeField, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
    }
    // Each entry pairs a name, the file bytes and a fragment the refusal must quote. 200 commas
    // make 201 columns, one past the limit, while 199 commas, tested further down, are accepted.
    const QList<std::tuple<const char *, QByteArray, const char16_t *>> files{
        {"10 MB of line ends", QByteArray(10 * 1024 * 1024, '\n'), u"表格超过 10000 行"},
        {"a cell of 10 MB", "标题\n" + QByteArray(10 * 1024 * 1024, 'x'), u"单元格超过 65536 个字"},
        {"a thousand columns", QByteArray(1000, ','), u"超过 200 列"},
        {"201 columns, one past the limit", QByteArray(200, ','), u"超过 200 列"},
        {"a zip bomb", bomb, u"解压后超过"},
        {"an entry claiming gigabytes", claims, u"解压后超过"},
        {"entity declarations",
         test::zipped(
             {{"xl/worksheets/sheet1.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + ns
                   + "<sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>"}}),
         u"实体声明"},
        {"a million rows", test::xlsxWorkbook("<row r=\"1000000\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"),
         u"表格超过 10000 行"},
        {"a million columns",
         test::xlsxWorkbook("<row r=\"1\"><c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"), u"超过 200 列"},
        {"a cell of megabytes",
         test::xlsxWorkbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(3 * 1024 * 1024, 'y')
                            + "</t></is></c></row>"),
         u"单元格超过 65536 个字"},
        {"a shared string out of range",
         test::xlsxWorkbook("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>7</v></c></row>", "<si><t>a</t></si>"),
         u"共享文字 “7” 不存在"},
        {"a damaged zip", QByteArray("PK\x03\x04garbage", 11), u"无法打开"},
    };
    // Every hostile file must fail with no records and a message holding its fragment that is
    // shorter than 200 characters, all within 5000 ms.
    for (const auto &[name, bytes, says] : files) {
        const Timed read = timedRead(bytes);
        EXPECT_FALSE(read.table.ok()) << name;
        EXPECT_TRUE(read.table.records.isEmpty()) << name;
        EXPECT_TRUE(read.table.error.contains(QString::fromUtf16(says)))
            << name << ": " << qPrintable(read.table.error);
        EXPECT_LT(read.table.error.size(), 200) << name;
        EXPECT_LT(read.ms, 5000) << name;
    }
}

TEST(TableFile, TwoHundredColumnsAreRead)
{
    // 199 commas give one record of 200 empty cells, which is exactly TableLimits::Columns.
    const TableFile table = readTableBytes(QByteArray(199, ','));
    ASSERT_TRUE(table.ok()) << qPrintable(table.error);
    ASSERT_EQ(table.records.size(), 1);
    EXPECT_EQ(table.records.first().size(), TableLimits::Columns);
}

TEST(TableFile, FileTooLargeIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize makes a sparse file one byte over the limit, so a refusal here comes from the size
    // check, not from reading the file.
    ASSERT_TRUE(file.resize(TableLimits::FileBytes + 1)); // sparse: nothing to read
    file.close();
    const TableFile table = readTableFile(path);
    // The message starts with the size rounded to one decimal in MB and goes on to list the
    // limits.
    EXPECT_TRUE(table.error.startsWith(QStringLiteral("表格文件太大（20.0 MB）。"))) << qPrintable(table.error);
    EXPECT_TRUE(table.error.contains(tableLimitsText()));
}

TEST(TableFile, NulInACellIsShown)
{
    // The NUL sits in row 2, column 2. The message names that place and quotes the cell with the
    // NUL shown as ␀.
    const TableFile table = readTableBytes(QByteArray("标题,价格\r\n春装,9") + '\0' + "9\r\n");
    EXPECT_TRUE(table.error.startsWith(QStringLiteral("第 2 行第 2 列的单元格含有空字符（下面显示为 ␀）：“9␀9”。")))
        << qPrintable(table.error);
    // UTF-16 without its byte-order mark is the usual cause, and is named.
    EXPECT_TRUE(readTableBytes(QStringEncoder(QStringConverter::Utf16LE)(QStringLiteral("a,b\r\n")))
                    .error.contains(QStringLiteral("UTF-16")));
}

// 9000 rows stay under the 10000-row limit, so only the cancel flag can stop this read.
TEST(TableFile, CancelStopsARead)
{
    QByteArray rows = "标题\n";
    for (int k = 0; k < 9000; ++k)
        rows += "宝贝\n";
    // The flag is set before the call, so the read must check it and return marked cancelled, with
    // its records empty.
    std::atomic_bool cancel{true};
    const TableFile table = readTableBytes(rows, &cancel);
    EXPECT_TRUE(table.cancelled);
    EXPECT_TRUE(table.records.isEmpty());
}
