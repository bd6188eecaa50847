// 套餐搭配 青色玫红 through the main window: opening it, the code, the prices
// that follow each other, the data file both ways, smart fill against item
// pages served on loopback, and saving the material.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "modules/other/combo.h"
#include "net/smartfill.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/loopbackhttp.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace lanqi;
using test::LoopbackHttp;

using Typed = QList<std::pair<int, QString>>; // box, text

namespace {

// Object names follow RichTextBox10(i). Here 0 is the code box, 2 to 4 and 5 to 7 are each
// product's title, picture and address, 8 is the bundle address, 9 to 13 are the prices and 14 is
// the material.
QString box(int i) { return QStringLiteral("RichTextBox10(%1)").arg(i); }

// The combo module description, looked up in the registry by name, that every engine call here
// uses.
const Module &combo() { return *findModule(QStringLiteral("combo")); }

// Builds the smallest item page holding the three markers smart fill reads: the title element, the
// data-src of the J_ImgBooth image and the tb-rmb-num price. The data rows expect a title ending
// in -淘宝网 to lose that ending when filled.
QString itemPage(const QString &title, const QString &price, const QString &picture)
{
    return QStringLiteral("<html><head><title>%1</title></head><body>"
                          "<img id=\"J_ImgBooth\" data-src=\"%2\"  data-hasZoom=\"700\" />"
                          "<strong><em class=\"tb-rmb-num\">%3</em></strong></body></html>")
        .arg(title, picture, price);
}

// Bundle price, regular price, saving, price 1, price 2.
QStringList pricesOf(const Values &v)
{
    QStringList out;
    // Boxes 9 to 13 in order, so the list lines up with the price columns of the data rows.
    for (int i = 9; i <= 13; ++i)
        out << v.value(box(i));
    return out;
}

QByteArray dataFile(const QStringList &lines)
{
    QByteArray out;
    for (const auto &l : lines)
        out += encodeGb18030(l) + "\r\n";
    return out;
}

} // namespace

// The fixture supplies window, sandbox and dialogs, along with openWindow and closeWindow; init
// gives each test function a fresh window and cleanup closes it.
class ComboTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    // No proxy, so smart-fill requests go straight to the loopback servers.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void init()
    {
        openWindow([] {
            // Loopback addresses stand in for the marketplace.
            Settings::setText(keys::MarketDomain, QStringLiteral("127.0.0.1"));
            // A 5000 ms fill timeout; the failure tests lower it per row.
            Settings::setText(keys::SmartFillTimeoutMs, QStringLiteral("5000"));
        });
        // Every test reads and writes the combo fields through this page, so init fails at once
        // when the module has no page.
        page = window->modulePage(QStringLiteral("combo"));
        QVERIFY(page);
    }
    void cleanup() { closeWindow(); }

    void selectPage_opensTheModuleAndPreviewsIt()
    {
        openFromSelectPage();
        auto *inner = window->findChild<QTabWidget *>(QStringLiteral("SSTab13"));
        // Opening the module shows index 1 of the inner SSTab13 tab and writes the preview page
        // yl.htm in GB18030.
        QCOMPARE(inner->currentIndex(), 1);
        QCOMPARE(inner->tabText(1), QStringLiteral("青色玫红"));
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(form3 && form3->isVisible());
        const QString file = decodeGb18030(lanqi::test::readBytes(sandbox->workFile(QStringLiteral("yl.htm"))));
        // The preview's background is the material box's text and the bundle shows its start price
        // 88. No placeholder or stock text is left in it.
        QVERIFY(file.contains(QStringLiteral("background=\"") + page->text(box(14)) + u'"'));
        QVERIFY(file.contains(QStringLiteral("￥88")));
        QVERIFY(!file.contains(QStringLiteral("[标题一]")) && !file.contains(QStringLiteral("你好")));
        QVERIFY(window->cleanupTimer()->isActive());
        QVERIFY(dialogs->messages().isEmpty());
    }

    void layout_followsTheBlock()
    {
        openFromSelectPage();
        // Lets pending layout settle before widget geometry is read.
        QApplication::processEvents();
        // Maps each widget's rectangle into page coordinates, so widgets with different parents
        // compare directly; a missing widget gives an empty rectangle.
        auto at = [this](const QString &name) {
            QWidget *w = window->findChild<QWidget *>(name);
            return w ? QRect(w->mapTo(page, QPoint(0, 0)), w->size()) : QRect();
        };
        // Each product's price beside its title, product 2 to the right of
        // product 1, a fill button beside each address, the bundle figures
        // beside the bundle address, the material and its button last.
        QCOMPARE(at(box(12)).center().y(), at(box(2)).center().y());
        QVERIFY(at(box(12)).left() > at(box(2)).right());
        QVERIFY(at(box(5)).left() > at(box(12)).right());
        QVERIFY(at(box(13)).left() > at(box(5)).right());
        // Command31(6) sits beside product 1's address (box 4) and Command31(7) beside product 2's
        // (box 7).
        for (auto [address, fill] : {std::pair{4, 6}, std::pair{7, 7}}) {
            QCOMPARE(at(QStringLiteral("Command31(%1)").arg(fill)).center().y(), at(box(address)).center().y());
            QVERIFY(at(QStringLiteral("Command31(%1)").arg(fill)).left() > at(box(address)).right());
        }
        QVERIFY(at(box(3)).top() > at(box(2)).bottom() && at(box(4)).top() > at(box(3)).bottom());
        QVERIFY(at(box(8)).top() > at(box(4)).bottom());
        for (int figure : {9, 10, 11})
            QVERIFY(at(box(figure)).left() > at(box(8)).right());
        QVERIFY(at(box(9)).right() < at(box(10)).left() && at(box(10)).right() < at(box(11)).left());
        QVERIFY(at(box(14)).top() > at(box(8)).bottom());
        QVERIFY(at(QStringLiteral("Command31(5)")).left() > at(box(14)).right());
        // The code box and the buttons lie above the inputs.
        QVERIFY(at(box(0)).bottom() < at(box(2)).top());
        QVERIFY(at(QStringLiteral("Command31(1)")).bottom() < at(box(2)).top());
        // Box 1 exists but is hidden.
        QVERIFY(!window->findChild<QWidget *>(box(1))->isVisible());
    }

    void generateThenCopy()
    {
        // The code box starts with a prompt text, and the copy button stays disabled until code
        // has been generated.
        QCOMPARE(codeBox()->toPlainText(), QStringLiteral("代码生成区"));
        QVERIFY(!button(2)->isEnabled());
        page->setText(box(4), QStringLiteral("https://item.taobao.com/item.htm?id=1"));
        page->setText(box(14), QStringLiteral("https://img.example/bg.jpg"));
        button(1)->click();
        const QString code = codeBox()->toPlainText();
        // Button 1's result equals what generateCode builds from the same values, so the page adds
        // nothing of its own.
        QCOMPARE(code, generateCode(combo(), page->values()).text);
        // Quoted placeholders leave one pair of quotes around the value.
        QCOMPARE(code.count(QStringLiteral("href=\"https://item.taobao.com/item.htm?id=1\"")), 2);
        QVERIFY(code.contains(QStringLiteral("background=\"https://img.example/bg.jpg\"")));
        // Generating shows exactly one dialog, the success message.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("成功生成网页代码"));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("恭喜"));
        QVERIFY(button(2)->isEnabled());

        // Copy takes the box as it stands, edits included, not the last generated code.
        codeBox()->setPlainText(code + QStringLiteral("<!-- 改过 -->"));
        button(2)->click();
        QCOMPARE(QApplication::clipboard()->text(), code + QStringLiteral("<!-- 改过 -->"));
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
    }

    void template_placeholdersAndStepOrder()
    {
        // Each row pairs a placeholder with how often the template holds it. The doubled quotes
        // belong to the template text itself.
        const QString t = templateText(combo());
        const struct {
            const char16_t *search;
            int count;
        } expected[] = {{u"\"\"[宝贝地址一]\"\"", 2},
                        {u"\"\"[宝贝地址二]\"\"", 2},
                        {u"\"\"[图片一]\"\"", 2},
                        {u"\"\"[图片二]\"\"", 2},
                        {u"[标题一]", 1},
                        {u"[标题二]", 1},
                        {u"[价格一]", 1},
                        {u"[价格二]", 1},
                        {u"\"\"[套餐地址]\"\"", 1},
                        {u"￥[套餐价格]", 1},
                        {u"￥[原价]", 1},
                        {u"￥[节约]", 1},
                        {u"\"\"[素材]\"\"", 1}};
        for (const auto &e : expected)
            QVERIFY2(t.count(QString::fromUtf16(e.search)) == e.count, qPrintable(QString::fromUtf16(e.search)));
        QCOMPARE(combo().steps.size(), 13);

        // A value holding a later step's placeholder is changed by that step;
        // an earlier one's stays as typed.
        Values v = defaultValues(combo());
        v.insert(box(2), QStringLiteral("甲[价格二]"));
        v.insert(box(13), QStringLiteral("[标题一]"));
        const QString code = generateCode(combo(), v).text;
        QVERIFY(code.contains(QStringLiteral(">甲[标题一]</a>")));
        QVERIFY(code.contains(QStringLiteral(">[标题一]</td>")));
    }

    // Each change of a price box as typing it would make it, from the start
    // texts bundle 88, regular 118, saving 30, price 1 98, price 2 98.
    void prices_follow_data()
    {
        // Each row gives (box, text) pairs applied in order, then the five prices expected
        // afterwards.
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QStringList>("prices"); // bundle, regular, saving, price 1, price 2
        // The saving is 118 − 100 = 18.
        QTest::newRow("bundle 100 sets the saving") << Typed{{9, "100"}} << QStringList{"100", "118", "18", "98", "98"};
        // The bundle is 118 − 20 = 98.
        QTest::newRow("then saving 20 sets the bundle")
            << Typed{{9, "100"}, {11, "20"}} << QStringList{"98", "118", "20", "98", "98"};
        // The regular price is 50 + 98 = 148 and the saving is 148 − 88 = 60.
        QTest::newRow("price 1 50 sets regular and saving")
            << Typed{{12, "50"}} << QStringList{"88", "148", "60", "50", "98"};
        // 1 50 reads as 150, so the regular price is 150 + 98 = 248 and the saving 248 − 88 = 160;
        // the box keeps its text as typed.
        QTest::newRow("blanks inside a number are ignored")
            << Typed{{12, "1 50"}} << QStringList{"88", "248", "160", "1 50", "98"};
        // The range reads as 98: 98 + 98 = 196 regular, 196 − 88 = 108 saving.
        QTest::newRow("a range counts as its first number")
            << Typed{{13, "98.00 - 128.00"}} << QStringList{"88", "196", "108", "98", "98.00 - 128.00"};
        // ￥50 reads 0, so the regular price is 0 + 98 = 98 and the saving 98 − 88 = 10.
        QTest::newRow("text that is no number reads 0")
            << Typed{{12, "￥50"}} << QStringList{"88", "98", "10", "￥50", "98"};
        // The saving is 100.5 − 88 = 12.5.
        QTest::newRow("regular 100.5 gives a saving of 12.5")
            << Typed{{10, "100.5"}} << QStringList{"88", "100.5", "12.5", "98", "98"};
        // Regular 0.3 and then bundle 0.1 must write a saving of exactly 0.2, not a long binary
        // fraction.
        QTest::newRow("no binary noise") << Typed{{10, "0.3"}, {9, "0.1"}}
                                         << QStringList{"0.1", "0.3", "0.2", "98", "98"};
        // Writing the same text a box already holds runs no rule.
        QTest::newRow("setting the text a box holds changes nothing")
            << Typed{{12, "98"}, {13, "98"}} << QStringList{"88", "118", "30", "98", "98"};
        // The saving is 118 − 90.5 = 27.5, written in its shortest form, while the bundle keeps
        // 90.50.
        QTest::newRow("the bundle being typed keeps its text")
            << Typed{{9, "90.50"}} << QStringList{"90.50", "118", "27.5", "98", "98"};
        // Typing 27.50 into the saving rewrites the bundle as 118 − 27.5 = 90.5.
        QTest::newRow("and follows in its shortest form")
            << Typed{{9, "90.50"}, {11, "27.50"}} << QStringList{"90.5", "118", "27.50", "98", "98"};
    }
    void prices_follow()
    {
        QFETCH(Typed, typed);
        QFETCH(QStringList, prices);
        // A second value set goes through test::typeIn, so the engine's rules are checked against
        // the page's.
        Values engine = defaultValues(combo());
        for (const auto &[i, text] : typed) {
            page->setText(box(i), text);
            test::typeIn(combo(), engine, box(i), text);
        }
        QCOMPARE(pricesOf(page->values()), prices);
        QCOMPARE(pricesOf(engine), prices); // the command line's import computes alike
    }

    void typing_leavesTheCaretAtTheEnd()
    {
        auto *bundle = lineBox(9);
        auto *saving = lineBox(11);
        bundle->setFocus();
        bundle->selectAll();
        // After the four keys, bundle 99.5 gives a saving of 118 − 99.5 = 18.5.
        QTest::keyClicks(bundle, QStringLiteral("99.5")); // the point is not taken away on its way
        QCOMPARE(pricesOf(page->values()), (QStringList{"99.5", "118", "18.5", "98", "98"}));
        // The caret sits after the four characters, at the end.
        QCOMPARE(bundle->cursorPosition(), 4);
        bundle->selectAll();
        // Bundle 100 sets the saving to 18.
        QTest::keyClicks(bundle, QStringLiteral("100"));

        // Typed at the front of the saving, the caret still ends up at the end.
        saving->setFocus();
        saving->setCursorPosition(0);
        // A 2 in front of 18 gives 218, so the bundle becomes 118 − 218 = −100; position 3 is the
        // end of 218.
        QTest::keyClicks(saving, QStringLiteral("2"));
        QCOMPARE(pricesOf(page->values()), (QStringList{"-100", "118", "218", "98", "98"}));
        QCOMPARE(saving->cursorPosition(), 3);
    }

    void exportThenImport_restoresTwelveFields()
    {
        // These are twelve values for boxes 2 to 13, prices last: bundle 80, regular 130, saving
        // 50, prices 60 and 70. They agree with each other, since 60 + 70 = 130 and 130 − 80 = 50.
        const QStringList typed = {"标题甲",
                                   "http://img/1.jpg",
                                   "https://item.taobao.com/item.htm?id=1",
                                   "标题乙",
                                   "http://img/2.jpg",
                                   "https://item.taobao.com/item.htm?id=2",
                                   "https://shop.taobao.com/combo",
                                   "80",
                                   "130",
                                   "50",
                                   "60",
                                   "70"};
        for (int i = 0; i < 12; ++i)
            page->setText(box(2 + i), typed.at(i));
        page->setText(box(14), QStringLiteral("http://img/mine.jpg"));
        QCOMPARE(pricesOf(page->values()), typed.mid(7)); // consistent, so they stay as typed

        const QString path = sandbox->path(QStringLiteral("combo.clc"));
        // Each pushed path answers the next file dialog; button 3 exports.
        dialogs->files.push_back(path);
        button(3)->click();
        QCOMPARE(lanqi::test::readBytes(path), dataFile(typed)); // the material is not exported

        // Boxes 2 to 8 are cleared and price 1 is put out of step, so the import must restore
        // every field.
        for (int i = 2; i <= 8; ++i)
            page->setText(box(i), QString());
        page->setText(box(12), QStringLiteral("1"));
        dialogs->files.push_back(path);
        // Button 4 imports. The material box is not in the file, so it keeps its own text.
        button(4)->click();
        for (int i = 0; i < 12; ++i)
            QCOMPARE(page->text(box(2 + i)), typed.at(i));
        QCOMPARE(page->text(box(14)), QStringLiteral("http://img/mine.jpg"));
        QVERIFY(dialogs->messages().isEmpty());
        // The main window is disabled during each of the two file dialogs and enabled again
        // afterwards.
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>({false, false}));
        QVERIFY(window->isEnabled());
    }

    void import_runsThePriceRulesAsTyping()
    {
        // Prices that do not agree are set line by line, each running the rules.
        QStringList lines = {"甲", "p1", "a1", "乙", "p2", "a2", "b", "80", "200", "50", "60", "70"};
        const QString path = sandbox->path(QStringLiteral("odd.clc"));
        QVERIFY(lanqi::test::writeBytes(path, dataFile(lines)));
        dialogs->files.push_back(path);
        button(4)->click();
        // From 88, 118, 30, 98, 98 the rules run in order. Bundle 80 makes the saving 38, and
        // regular 200 makes it 120. Saving 50 sets the bundle to 150. Price 1 60 makes regular 158
        // and saving 8. Price 2 70 makes regular 130 and saving −20.
        const QStringList expected = {"150", "130", "-20", "60", "70"};
        QCOMPARE(pricesOf(page->values()), expected);
        // The engine, as the command line imports, ends in the same place.
        Values engine = defaultValues(combo());
        QCOMPARE(test::importInto(combo(), engine, path), ImportStatus::Ok);
        QCOMPARE(pricesOf(engine), expected);
    }

    void import_refusesOtherLineCounts_data()
    {
        // Only files of exactly twelve lines are accepted.
        QTest::addColumn<int>("count");
        QTest::newRow("11 lines") << 11;
        QTest::newRow("13 lines") << 13;
    }
    void import_refusesOtherLineCounts()
    {
        QFETCH(int, count);
        const QString path = sandbox->path(QStringLiteral("wrong.clc"));
        QVERIFY(lanqi::test::writeBytes(path, dataFile(QStringList(count, QStringLiteral("7")))));
        const Values before = page->values();
        dialogs->files.push_back(path);
        button(4)->click();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非青色玫红套餐模块数据或数据已损坏！")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        // A refused import changes no field.
        QCOMPARE(page->values(), before);
        QVERIFY(window->isEnabled());
    }

    // Smart fill writes what the page gives into the product's own boxes, the
    // price running the price rules, and says nothing on success.
    void smartFill_fillsTheProduct_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("filled"); // title, picture, price
        QTest::addColumn<QString>("regular");
        const QString pic = QStringLiteral("http://img.example/T1.jpg");
        const QString dress = QStringLiteral("夏季新款连衣裙");
        // The regular price becomes 59 + 98 = 157, and the title loses its -淘宝网 ending.
        QTest::newRow("product 1, GBK page with every marker")
            << 1 << encodeGb18030(itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("59.00"), pic))
            << QByteArray("text/html; charset=GBK") << QStringList{dress, pic, "59.00"} << "157";
        // The range reads as 98, so regular is 98 + 98 = 196; the price box keeps the range text.
        QTest::newRow("product 2, UTF-8 page with a price range")
            << 2 << itemPage(dress + QStringLiteral("-淘宝网"), QStringLiteral("98.00 - 128.00"), pic).toUtf8()
            << QByteArray("text/html; charset=utf-8") << QStringList{dress, pic, "98.00 - 128.00"} << "196";
        // With only a title, the empty entries mean the picture and price boxes keep their texts,
        // and regular stays 118.
        QTest::newRow("product 1, missing markers leave their boxes")
            << 1 << encodeGb18030(QStringLiteral("<title>") + dress + QStringLiteral("</title>"))
            << QByteArray("text/html; charset=gbk") << QStringList{dress + QStringLiteral("</title>"), {}, {}} << "118";
    }
    void smartFill_fillsTheProduct()
    {
        QFETCH(int, product);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, filled);
        QFETCH(QString, regular);
        LoopbackHttp server;
        server.page(QStringLiteral("/item.htm"), body, contentType);
        // Box numbers per product: the title is 2 or 5, with picture and address following it, and
        // the price is 12 or 13.
        const int title = product == 1 ? 2 : 5, picture = title + 1, address = title + 2;
        const int price = product == 1 ? 12 : 13;
        const Values before = page->values();
        page->setText(box(address), server.url(QStringLiteral("/item.htm?id=520")));

        QPushButton *clicked = button(product == 1 ? 6 : 7);
        QPushButton *other = button(product == 1 ? 7 : 6);
        // While a fill runs, the clicked button reads 正在填写 and both fill buttons are disabled.
        clicked->click();
        QCOMPARE(clicked->text(), QStringLiteral("正在填写"));
        QCOMPARE(other->text(), QStringLiteral("智能填写"));
        QVERIFY(!clicked->isEnabled() && !other->isEnabled());
        // Waits up to 10 s for the fill to finish.
        QTRY_VERIFY_WITH_TIMEOUT(clicked->isEnabled(), 10000);

        QCOMPARE(page->text(box(title)), filled.at(0));
        // An empty expected entry means the box keeps what it held before.
        QCOMPARE(page->text(box(picture)), filled.at(1).isEmpty() ? before.value(box(picture)) : filled.at(1));
        QCOMPARE(page->text(box(price)), filled.at(2).isEmpty() ? before.value(box(price)) : filled.at(2));
        QCOMPARE(page->text(box(10)), regular);
        // The other product is left alone.
        const int otherTitle = product == 1 ? 5 : 2;
        for (int i : {otherTitle, otherTitle + 1, otherTitle + 2})
            QCOMPARE(page->text(box(i)), before.value(box(i)));
        QCOMPARE(clicked->text(), QStringLiteral("智能填写"));
        QVERIFY(other->isEnabled());
        // Each successful fill here makes two requests to the server.
        QCOMPARE(server.requests.size(), 2);
        // A short wait lets any late message show up before checking there is none.
        QTest::qWait(50);
        QVERIFY(dialogs->messages().isEmpty());
    }

    void smartFill_refusesBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        // A non-loopback address is checked against MarketDomain taobao.com, which the test body
        // sets for this row.
        QTest::newRow("Tmall-like") << "https://detail.tmall.com/item.htm?id=520"
                                    << QStringLiteral("目前只支持C店，请重新填写宝贝地址！");
        // The test body replaces %1 with the server's port.
        QTest::newRow("no id=") << "http://127.0.0.1:%1/item.htm?item=520" << QStringLiteral("你输入的地址有错！");
    }
    void smartFill_refusesBeforeAnyRequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        LoopbackHttp server;
        if (!address.contains(QLatin1String("%1")))
            Settings::setText(keys::MarketDomain, QStringLiteral("taobao.com"));
        page->setText(box(7), address.replace(QLatin1String("%1"), QString::number(server.port())));
        // The work box gets some text, so the test can show that a refused fill empties it.
        window->workBox()->setPlainText(QStringLiteral("上一次的"));
        const Values before = page->values();
        button(7)->click();
        QCOMPARE(dialogs->messages(), QStringList{message});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示！"));
        QCOMPARE(button(7)->text(), QStringLiteral("智能填写"));
        QVERIFY(button(6)->isEnabled() && button(7)->isEnabled());
        QVERIFY(window->workBox()->toPlainText().isEmpty());
        QTest::qWait(100);
        // The refusal comes before any request, so the server saw nothing.
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(page->values(), before);
    }

    // A page that does not come: "正在填写" until the failure timer, then the
    // message, both buttons usable again and no box changed, even by an
    // answer that comes after the message.
    void smartFill_failsAfterTheTimer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("timeoutMs"); // long enough for the 404 to come on a busy machine
        // clang-format off
        QTest::newRow("never answers") << "/silent.htm" << "服务器在 0.4 秒内没有回应" << "400";
        QTest::newRow("404") << "/gone.htm" << "服务器返回错误（HTTP 404）" << "3000";
        // /late.htm answers after 900 ms, past the 400 ms timer.
        QTest::newRow("answers after the message") << "/late.htm" << "服务器在 0.4 秒内没有回应" << "400";
        // clang-format on
    }
    void smartFill_failsAfterTheTimer()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QFETCH(QString, timeoutMs);
        LoopbackHttp server;
        // /silent.htm never answers and /late.htm is delayed. /gone.htm gets no route, and its row
        // expects an HTTP 404.
        LoopbackHttp::Route silent;
        silent.silent = true;
        server.route(QStringLiteral("/silent.htm"), silent);
        LoopbackHttp::Route late;
        late.delayMs = 900;
        late.body = encodeGb18030(itemPage(QStringLiteral("迟到-淘宝网"), QStringLiteral("1"), QStringLiteral("x")));
        server.route(QStringLiteral("/late.htm"), late);
        // The row's timeout replaces the 5000 ms set in init.
        Settings::setText(keys::SmartFillTimeoutMs, timeoutMs);
        page->setText(box(4), server.url(path + QStringLiteral("?id=1")));
        const Values before = page->values();

        button(6)->click();
        // At 200 ms, before any timer fires, the fill is still running and no message has
        // appeared.
        QTest::qWait(200);
        QCOMPARE(button(6)->text(), QStringLiteral("正在填写"));
        QVERIFY(!button(6)->isEnabled() && !button(7)->isEnabled());
        QVERIFY(dialogs->messages().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages(),
                                  QStringList{QStringLiteral("填写失败，请检查网络是否正常！\n") + reason}, 5000);
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示！"));
        QCOMPARE(button(6)->text(), QStringLiteral("智能填写"));
        QVERIFY(button(6)->isEnabled() && button(7)->isEnabled());
        // 1200 ms covers the 900 ms delay of /late.htm, so a late answer would have arrived by
        // now.
        QTest::qWait(1200); // a late page would have come by now
        QCOMPARE(page->values(), before);
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(window->workBox()->toPlainText().isEmpty());
    }

    void smartFill_neverWritesIntoALaterState()
    {
        LoopbackHttp server;
        LoopbackHttp::Route slow;
        // The first fill's page is held back 600 ms.
        slow.delayMs = 600;
        slow.body = encodeGb18030(itemPage(QStringLiteral("旧-淘宝网"), QStringLiteral("1"), QStringLiteral("old")));
        server.route(QStringLiteral("/old.htm"), slow);
        server.page(QStringLiteral("/new.htm"),
                    encodeGb18030(itemPage(QStringLiteral("新-淘宝网"), QStringLiteral("2"), QStringLiteral("new"))),
                    "text/html; charset=gbk");
        page->setText(box(4), server.url(QStringLiteral("/old.htm?id=1")));
        page->setText(box(7), server.url(QStringLiteral("/new.htm?id=2")));
        const Values before = page->values();

        // A second fill started while the first runs: only the second lands.
        button(6)->click();
        // Waits until the first request has arrived, so the second fill starts while the first is
        // still pending.
        QTRY_COMPARE(server.requests.size(), 1);
        // runAction(7) starts product 2's fill directly, because button 7 is disabled while a fill
        // runs.
        page->runAction(7);
        QTRY_VERIFY_WITH_TIMEOUT(button(7)->isEnabled(), 5000);
        // 1000 ms is well past the 600 ms delay of the first page.
        QTest::qWait(1000); // the first page would have come by now
        // Product 2 gets the new page's title without -淘宝网 and its price 2, while product 1's
        // boxes are left as they were.
        QCOMPARE(page->text(box(5)), QStringLiteral("新"));
        QCOMPARE(page->text(box(13)), QStringLiteral("2"));
        for (int i : {2, 3, 12})
            QCOMPARE(page->text(box(i)), before.value(box(i)));
        QCOMPARE(button(6)->text(), QStringLiteral("智能填写"));
        QVERIFY(dialogs->messages().isEmpty());

        // The window going away while a page is on its way breaks nothing.
        button(6)->click();
        // Waits until this fill's request is in, so the window is destroyed while the answer is
        // pending.
        QTRY_COMPARE(server.requests.size(), 4);
        // reset destroys the window mid-fill, and the following wait lets the answer arrive into
        // nothing.
        window.reset();
        QTest::qWait(1000);
        QVERIFY(dialogs->messages().isEmpty());
    }

    void saveMaterial_savesTheBuiltInPicture()
    {
        LoopbackHttp server;
        // A four-byte header followed by 5000 filler bytes, compared byte for byte after saving.
        const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(5000, 'j');
        server.page(QStringLiteral("/bg750.jpg"), picture, "image/jpeg");
        // The saved picture comes from the ComboMaterial setting, not from box 14.
        Settings::setText(keys::ComboMaterial, server.url(QStringLiteral("/bg750.jpg")));
        page->setText(box(14), QStringLiteral("http://img.example/mine.jpg")); // not what is saved

        const QString target = sandbox->path(QStringLiteral("素材.jpg"));
        dialogs->files.push_back(target);
        button(5)->click();
        // Waits up to 30 s for the single success message.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages().size(), 1, 30000);
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("save"));
        // The save dialog proposes the last part of the URL as the file name.
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("bg750.jpg"));
        QCOMPARE(server.targets(), QStringList{QStringLiteral("/bg750.jpg")});
        QCOMPARE(lanqi::test::readBytes(target), picture);
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        // Afterwards button 5 shows its normal text again and is enabled.
        QCOMPARE(button(5)->text(), QStringLiteral("另保存"));
        QVERIFY(button(5)->isEnabled());
    }

private:
    // Reaches the module the way a user does: tab 5 of SSTab1, then its Command15(9) entry.
    void openFromSelectPage()
    {
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(5);
        auto *entry = window->findChild<QPushButton *>(QStringLiteral("Command15(9)"));
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(entry->text(), QStringLiteral("青色玫红"));
        entry->click();
    }
    // Buttons are Command31(i): 1 generates, 2 copies, 3 exports, 4 imports, 5 saves the material,
    // and 6 and 7 run smart fill for products 1 and 2.
    QPushButton *button(int i) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command31(%1)").arg(i));
    }
    QLineEdit *lineBox(int i) const { return window->findChild<QLineEdit *>(box(i)); }
    QPlainTextEdit *codeBox() const { return window->findChild<QPlainTextEdit *>(box(0)); }

    // Set in init; every test uses it.
    ModulePage *page = nullptr;
};

LANQI_WIDGET_TEST_MAIN(ComboTest)

#include "combo_test.moc"
