// Generating from a product table: the file in any encoding a spreadsheet
// program saves, columns named three ways, cells taken as the boxes take
// typing, and each row's data file opening in the program.
#include "core/textcodec.h"
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace lanqi;

namespace {

const Module &mod(const char *id) { return *findModule(QString::fromLatin1(id)); }

// groupbuy: the title by its caption, the picture by its objectName, the list
// price by its data-file line, the participants by their caption with a
// full-width colon. The cells hold a comma, quotes and a line break.
const QString GroupbuyTable = QStringLiteral("宝贝标题,RichTextBox9(3),6,参团人数：\r\n"
                                             "\"春装, 新款\",http://a.cn/1.jpg,99,12\r\n"
                                             "\"说 \"\"好\"\" 的\",http://a.cn/2.jpg,88,5\r\n"
                                             "\"两行\n标题\",http://a.cn/3.jpg,77,1\r\n");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class BatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // clang-format off
    void columnsAreNamedByCaptionObjectNameOrLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("error");
        QTest::newRow("caption") << "背景颜色" << "Text14(32)" << "";
        QTest::newRow("caption with its colon") << "背景颜色:" << "Text14(32)" << "";
        QTest::newRow("objectName, blanks around") << " Text14(5) " << "Text14(5)" << "";
        QTest::newRow("#RRGGBB box") << "Text14(33)" << "Text14(33)" << "";
        QTest::newRow("last data-file line") << "34" << "Text14(34)" << "";
        QTest::newRow("caption of eight boxes") << "图片一" << "" << "8 个字段共用的标签";
        QTest::newRow("line past the end") << "35" << "" << "未知的列名“35”";
        QTest::newRow("line zero") << "0" << "" << "未知的列名“0”";
        QTest::newRow("unknown") << "宝贝名称" << "" << "未知的列名“宝贝名称”";
        QTest::newRow("unknown, named as it stands") << "折扣%1" << "" << "未知的列名“折扣%1”：它不是“3图切换”";
    }
    // clang-format on

    void columnsAreNamedByCaptionObjectNameOrLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, error);
        const ColumnName c = resolveColumn(mod("switch3"), name);
        QCOMPARE(c.box, box);
        QVERIFY2(error.isEmpty() ? c.error.isEmpty() : c.error.contains(error), qPrintable(c.error));
    }

    // clang-format off
    void tableInEachEncodingGivesTheSameRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << GroupbuyTable.toUtf8();
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + GroupbuyTable.toUtf8();
        QTest::newRow("GB18030") << encodeGb18030(GroupbuyTable);
    }
    // clang-format on

    void tableInEachEncodingGivesTheSameRows()
    {
        QFETCH(QByteArray, bytes);
        test::Sandbox sandbox;
        const Module &m = mod("groupbuy");
        const QString path = sandbox.path(QStringLiteral("table.csv"));
        QVERIFY(writeFile(path, bytes));
        const BatchTable table = readBatchTable(m, path);
        QVERIFY2(table.ok(), qPrintable(table.error));
        QCOMPARE(table.boxes,
                 (QStringList{"RichTextBox9(2)", "RichTextBox9(3)", "RichTextBox9(5)", "RichTextBox9(8)"}));
        QCOMPARE(table.rows.size(), 3);

        const BatchRow first = generateRow(m, table, 0);
        QVERIFY(first.ok());
        QCOMPARE(first.values.value("RichTextBox9(2)"), QStringLiteral("春装, 新款"));
        QCOMPARE(first.values.value("RichTextBox9(8)"), QStringLiteral("12"));
        // Columns not named keep the defaults.
        QCOMPARE(first.values.value("RichTextBox9(6)"), defaultValues(m).value("RichTextBox9(6)"));
        QVERIFY(first.code.contains(QStringLiteral("春装, 新款")));
        QVERIFY(first.code.contains(QStringLiteral("http://a.cn/1.jpg")));
        QVERIFY(first.warnings.isEmpty());

        const BatchRow second = generateRow(m, table, 1);
        QCOMPARE(second.number, 2);
        QCOMPARE(second.values.value("RichTextBox9(2)"), QStringLiteral("说 \"好\" 的"));
        QCOMPARE(second.values.value("RichTextBox9(5)"), QStringLiteral("88"));

        // A line break goes in as the multi-line box gives it back, and the
        // row says its data file will be refused.
        const BatchRow third = generateRow(m, table, 2);
        QVERIFY(third.ok());
        QCOMPARE(third.values.value("RichTextBox9(2)"), QStringLiteral("两行\r\n标题"));
        QVERIFY(third.code.contains(QStringLiteral("两行\r\n标题")));
        QCOMPARE(third.warnings.size(), 1);
        QVERIFY(third.warnings.first().contains(QStringLiteral("“宝贝标题”")));
    }

    // clang-format off
    void cellsTheBoxWouldNotTakeFailTheirRow_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        QTest::newRow("letters in a digit box") << "carousel" << "图片宽度" << "12a" << "只能填数字";
        QTest::newRow("longer than the box") << "carousel" << "图片宽度" << "12345" << "最多 4 个字";
        QTest::newRow("line break in a one-line box") << "carousel" << "图片1/地址" << "a\nb" << "不能含换行";
        QTest::newRow("not an item of the list") << "desc1" << "生成的图片质量" << "85" << "只能选";
        QTest::newRow("no colour number") << "switch3" << "背景颜色" << "#FF0000" << "颜色数值";
    }
    // clang-format on

    void cellsTheBoxWouldNotTakeFailTheirRow()
    {
        QFETCH(QString, id);
        QFETCH(QString, column);
        QFETCH(QString, cell);
        QFETCH(QString, error);
        test::Sandbox sandbox;
        const Module &m = *findModule(id);
        const BatchTable table = batchTable(m, {{column}, {QStringLiteral("x")}, {cell}});
        QVERIFY2(table.ok(), qPrintable(table.error));
        QCOMPARE(table.rows.size(), 2);
        const BatchRow row = generateRow(m, table, 1);
        QVERIFY2(row.error.contains(error), qPrintable(row.error));
        QCOMPARE(batchRowMessage(row.number, row.error).left(14), QStringLiteral("第 2 行（表格第 3 行）"));
    }

    void aRowTheModuleRefusesFailsAloneWithTheModulesMessage()
    {
        test::Sandbox sandbox;
        const Module &m = mod("carousel");
        const BatchTable table = batchTable(m, {{"图片1/地址", "图片2/地址"}, {"a", "b"}, {"", "b"}, {"c", "d"}});
        QVERIFY2(table.ok(), qPrintable(table.error));
        QVERIFY(generateRow(m, table, 0).ok());
        QCOMPARE(generateRow(m, table, 1).error, QStringLiteral("你还未输入图片1/地址哦！"));
        const BatchRow third = generateRow(m, table, 2);
        QVERIFY(third.ok());
        QVERIFY(third.code.contains(QStringLiteral("src=\"c\"")));
    }

    // clang-format off
    void tableProblemsStopBeforeAnyRow_data()
    {
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown name")
            << QList<QStringList>{{"宝贝标题", "宝贝名字"}, {"a", "b"}} << "第 2 列：未知的列名“宝贝名字”";
        QTest::newRow("one box twice")
            << QList<QStringList>{{"宝贝标题", "RichTextBox9(2)"}, {"a", "b"}} << "第 1 列和第 2 列";
        QTest::newRow("no name over cells") << QList<QStringList>{{"宝贝标题", ""}, {"a", "b"}} << "第 2 列没有列名";
        QTest::newRow("names only") << QList<QStringList>{{"宝贝标题"}, {""}} << "没有数据行";
        QTest::newRow("nothing") << QList<QStringList>{} << "表格是空的";
    }
    // clang-format on

    void tableProblemsStopBeforeAnyRow()
    {
        QFETCH(QList<QStringList>, records);
        QFETCH(QString, error);
        const BatchTable table = batchTable(mod("groupbuy"), records);
        QVERIFY2(table.error.contains(error), qPrintable(table.error));
    }

    void blankRowsAndUnnamedEmptyColumnsAreLeftOut()
    {
        const Module &m = mod("groupbuy");
        const BatchTable table = batchTable(m, {{"宝贝标题", ""}, {"a", ""}, {"", ""}, {"b"}, {"c", "", "x"}});
        QVERIFY2(table.ok(), qPrintable(table.error));
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(1).number, 3);   // numbers stay those of the table
        QVERIFY(generateRow(m, table, 1).ok()); // a short row: the missing cell is empty
        QVERIFY(generateRow(m, table, 2).error.contains(QStringLiteral("单元格比列名多")));
    }

    void rowFilesAreWrittenAndItsDataFileOpensInTheProgram()
    {
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        const Module &m = mod("groupbuy");
        const BatchTable table
            = batchTable(m, {{"宝贝标题", "RichTextBox9(3)", "6"}, {"夏装 <b>热卖</b>", "http://a.cn/p.jpg", "66"}});
        BatchRow row = generateRow(m, table, 0);
        const QString folder = sandbox.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY2(writeBatchRow(m, row, folder), qPrintable(row.error));

        QFile html(QDir(folder).filePath(QStringLiteral("1-groupbuy.html")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(html.readAll()), generateCode(m, row.values).text);

        ModulePage page(m);
        dialogs.files.push_back(QDir(folder).filePath(QStringLiteral("1-groupbuy.clc")));
        page.runAction(4); // 导入
        QVERIFY(dialogs.messages().isEmpty());
        QCOMPARE(page.text(QStringLiteral("RichTextBox9(2)")), QStringLiteral("夏装 <b>热卖</b>"));
        QCOMPARE(page.text(QStringLiteral("RichTextBox9(3)")), QStringLiteral("http://a.cn/p.jpg"));
        QCOMPARE(page.text(QStringLiteral("RichTextBox9(5)")), QStringLiteral("66"));
        for (const auto &name : m.lines)
            QCOMPARE(page.text(name), row.values.value(name));
    }
};

LANQI_WIDGET_TEST_MAIN(BatchTest)
#include "batch_test.moc"
