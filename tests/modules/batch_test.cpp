// Generating from a product table: the file in any encoding a spreadsheet
// program saves, columns named three ways, cells taken as the boxes take
// typing, and each row's data file opening in the program.
#include "core/textcodec.h"
#include "engine/batch.h"
#include "engine/batchmap.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "support/files.h"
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
        QTest::newRow("caption of eight boxes") << "图片一" << "" << "请写成“第 1 个图片一”到“第 8 个图片一”";
        QTest::newRow("ninth of eight") << "第 9 个图片一" << "" << "标签“图片一”只有 8 个字段";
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

    // Every field of every module is named by its caption, and by its
    // position among the fields that share the caption, never by the box's
    // objectName; and each such name, used as a column name, finds the box.
    void fieldsAreNamedByCaptionAndPosition()
    {
        for (const Module *m : allModules()) {
            for (const auto &f : m->fields) {
                const QString caption = bareLabel(f.label);
                if (caption.isEmpty())
                    continue;
                const QString title = fieldTitle(*m, f.name);
                QVERIFY2(!title.contains(f.name) || caption.contains(f.name), qPrintable(m->id + u' ' + title));
                QVERIFY2(title.contains(u'“' + caption + u'”'), qPrintable(m->id + u' ' + title));
                QCOMPARE(resolveColumn(*m, fieldColumnName(*m, f.name)).box, f.name);
            }
        }
        // Eight pictures share one caption in the three-picture switch.
        const Module &m = mod("switch3");
        const QString second = resolveColumn(m, QStringLiteral("第 2 个图片一")).box;
        QCOMPARE(fieldTitle(m, second), QStringLiteral("第 2 个“图片一”"));
        QCOMPARE(resolveColumn(m, QStringLiteral("第2个“图片一”")).box, second);
    }

    // A seller assistant's table for the group-buy block: the title is
    // guessed from its name, the other columns are mapped by a file, and the
    // rows come out as if the table had named the fields itself.
    void aMappingNamesTheFieldsOfForeignColumns()
    {
        const Module &m = mod("groupbuy");
        TableFile file;
        file.format = TableFormat::SellerAssistant;
        file.namesLine = 3;
        file.records = {{"宝贝名称", "宝贝价格", "新图片", "宝贝数量", "宝贝价格"},
                        {"春装", "66.00", "http://a.cn/p.jpg", "5", "70"}};
        file.otherNames = {"title", "price", "picture", "num", "price"};

        const QString start = startingMappingText(m, file);
        QVERIFY2(start.contains(QStringLiteral("# title：按列名猜的，请核对\n宝贝名称 = 宝贝标题\n")),
                 qPrintable(start));
        QVERIFY2(start.contains(QStringLiteral("\n宝贝数量 = \n")), qPrintable(start));
        QVERIFY2(start.contains(QStringLiteral("\n第 5 列 = \n")), qPrintable(start)); // a name given twice

        QVERIFY(!batchTable(m, file).ok()); // without the mapping the names are unknown
        const ColumnMapping mapping = parseColumnMapping(QStringLiteral("\xFEFF# 淘宝助理\r\n"
                                                                        "宝贝名称 = 宝贝标题\r\n"
                                                                        "第 2 列 = 宝贝现价\r\n"
                                                                        "新图片 = RichTextBox9(3)\r\n"
                                                                        "宝贝数量 =\r\n"
                                                                        "第 5 列 = 6\r\n"));
        QVERIFY2(mapping.ok(), qPrintable(mapping.error));
        const BatchTable table = batchTable(m, file, &mapping);
        QVERIFY2(table.ok(), qPrintable(table.error));
        QCOMPARE(table.boxes,
                 (QStringList{"RichTextBox9(2)", "RichTextBox9(7)", "RichTextBox9(3)", "", "RichTextBox9(5)"}));
        const BatchRow row = generateRow(m, table, 0);
        QCOMPARE(row.line, 4); // the names are on the table's third line
        QCOMPARE(row.values.value("RichTextBox9(7)"), QStringLiteral("66.00"));
        QCOMPARE(row.values.value("RichTextBox9(5)"), QStringLiteral("70"));
        // What the mapping gives is what mappingOf() writes back.
        const ColumnMapping written = mappingOf(m, table);
        QCOMPARE(batchTable(m, file, &written).boxes, table.boxes);
    }

    void mappingFilesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no equals sign") << "宝贝名称 宝贝标题"
                                        << "第 1 行缺少“=”";
        QTest::newRow("no column") << "# x\n = 宝贝标题"
                                   << "第 2 行“=”前面没有列名";
        QTest::newRow("a column twice") << "a = 宝贝标题\na = 6"
                                        << "列“a”已经写过了";
    }

    void mappingFilesThatCannotBeRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const ColumnMapping mapping = parseColumnMapping(text);
        QVERIFY2(mapping.error.contains(error), qPrintable(mapping.error));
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
        QVERIFY(lanqi::test::writeBytes(path, bytes));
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

    // A long cell is quoted in its row's message by its first 40 characters.
    void messagesQuoteAtMostFortyCharacters()
    {
        const Module &m = mod("carousel");
        const BatchTable table = batchTable(m, {{"图片宽度"}, {QString(100000, u'9') + u'x'}});
        const BatchRow row = generateRow(m, table, 0);
        QVERIFY2(row.error.contains(u'“' + QString(40, u'9') + QStringLiteral("…”")), qPrintable(row.error));
        QVERIFY(row.error.size() < 100);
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

    // A link planted at an output name is not written through: the row
    // fails with the reason and the file the link points at is untouched.
    void aLinkAtAnOutputNameIsNotFollowed()
    {
        test::Sandbox sandbox;
        const Module &m = mod("groupbuy");
        const QString folder = sandbox.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString victim = sandbox.path(QStringLiteral("victim.txt"));
        QVERIFY(lanqi::test::writeBytes(victim, "keep me"));
        QVERIFY(QFile::link(victim, QDir(folder).filePath(QStringLiteral("1-groupbuy.html"))));
        BatchRow row = generateRow(m, batchTable(m, {{"宝贝标题"}, {"a"}}), 0);
        QVERIFY(!writeBatchRow(m, row, folder));
        QVERIFY2(row.error.contains(QStringLiteral("符号链接")), qPrintable(row.error));
        QVERIFY(row.error.startsWith(QStringLiteral("无法写入文件：")));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    // "导出" over a name where a folder stands: the message keeps its first
    // line and says why on the second.
    void aFailedExportSaysWhy()
    {
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        const QString folder = sandbox.path(QStringLiteral("taken.clc"));
        QVERIFY(QDir().mkpath(folder));
        ModulePage page(mod("groupbuy"));
        dialogs.files.push_back(folder);
        page.runAction(3); // 导出
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("无法写入文件：%1\n同名的是一个文件夹。").arg(QDir::toNativeSeparators(folder))});
    }

    // One run at a time in a folder; the folder is free again when it ends.
    void aSecondRunIntoTheSameFolderIsRefused()
    {
        test::Sandbox sandbox;
        const QString folder = sandbox.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        QString error;
        {
            BatchFolderLock first(folder);
            QVERIFY(first.lock(&error));
            BatchFolderLock second(folder);
            QVERIFY(!second.lock(&error));
            QVERIFY2(error.contains(QStringLiteral("正在被另一次批量生成使用")), qPrintable(error));
        }
        BatchFolderLock again(folder);
        QVERIFY(again.lock(&error));
    }
};

LANQI_WIDGET_TEST_MAIN(BatchTest)
#include "batch_test.moc"
