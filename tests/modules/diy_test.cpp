// 更多DIY模块 through the main window: loading module packages (the example
// packages, made-up headers, refusals), the fields the header lines show and
// enable, generate with its trimmed start, the data file and the download page.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textcodec.h"
#include "crypto/authoring.h"
#include "crypto/diykeys.h"
#include "crypto/package.h"
#include "crypto/rc4.h"
#include "engine/engine.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/files.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace lanqi;

namespace {

// box(i) names the i-th line edit in the Text21 array, so box(0) is Text21(0) and box(86) is
// Text21(86), the last one startState_nothingLoaded checks for.
QString box(int i) { return QStringLiteral("Text21(%1)").arg(i); }
// Frame g sits at index 60 + g of the Frame13 array, so product group 0 is Frame13(60) and group
// 15, the other-settings frame, is Frame13(75).
QString frame(int g) { return QStringLiteral("Frame13(%1)").arg(60 + g); }
const QString Marker = QStringLiteral("qvzlmkdy");
// This is the text of the labels that covers() counts. The page shows one in place of each hidden
// frame.
const QString Cover = QStringLiteral("未加载模块或者数据不存在!");
const QString LoadFailed = QStringLiteral("数据加载失败，可能数据损坏或者非岚栖专用数据文件！");
// The order is the one checkFieldsFollow uses: background, text, price/sold, other. So index 2 is
// the swatch whose colour is stored in box 79 and shown in box 80.
const QStringList Swatches = {QStringLiteral("Label36(76)"), QStringLiteral("Label36(78)"),
                              QStringLiteral("Label36(96)"), QStringLiteral("Label36(97)")};

// A package as the maker's tools write one: the marker word beside line 1.
QByteArray package(const QStringList &header, const QString &body, const QString &key = QStringLiteral("fjordvek"))
{
    // The header is copied so that the caller's list keeps no marker; headerLines appends the
    // marker to its own copy to match.
    QStringList lines = header;
    lines[0] += Marker;
    // The header lines are joined with CR LF, and one more CR LF ends the last one. For {"",
    // "[AB]", "", "", ""} the plain text is the marker, then "\r\n[AB]\r\n\r\n\r\n\r\n", then the
    // body. This text is GB18030-encoded and enciphered with rc4 under the key's GB18030 bytes.
    return rc4(encodeGb18030(key), encodeGb18030(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + body));
}

// The body holds one placeholder each for an image, a title, a price, a sold count, the background
// colour and a material. The image and material placeholders are wrapped in doubled quotes.
const QString Body
    = QStringLiteral("<div>\"\"[图片一]\"\" [标题一] [价格一] [已售一] [背景颜色] \"\"[素材一]\"\"</div>\r\n");

} // namespace

// Each test opens a fresh main window in init and closes it in cleanup. Scripted dialog answers
// (files, colours, long texts) are pushed onto dialogs before the click that consumes them.
class DiyTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        openWindow();
        page = window->modulePage(QStringLiteral("diy"));
        // If the "diy" page is missing, QVERIFY ends the test here, so later tests can dereference
        // page without a check.
        QVERIFY(page);
    }
    void cleanup() { closeWindow(); }

    void startState_nothingLoaded()
    {
        auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("SSTab11"));
        QVERIFY(tabs);
        // There are sixteen tabs: fifteen products, then the other-settings tab at index 15.
        QCOMPARE(tabs->count(), 16);
        QCOMPARE(tabs->tabText(0), QStringLiteral("宝贝一"));
        QCOMPARE(tabs->tabText(10), QStringLiteral("宝贝十一"));
        QCOMPARE(tabs->tabText(15), QStringLiteral("其他设置"));
        // With nothing loaded, all sixteen frames are hidden and each has a cover, which gives the
        // count of 16.
        for (int g = 0; g < 16; ++g)
            QVERIFY(page->findChild<QGroupBox *>(frame(g))->isHidden());
        QCOMPARE(covers(), 16);

        // QVERIFY2 names the missing object, so a lost box among the 87 is reported by name.
        for (int i = 0; i < 87; ++i)
            QVERIFY2(page->findChild<QLineEdit *>(box(i)), qPrintable(box(i)));
        QCOMPARE(page->text(box(70)), QStringLiteral("请输入标题"));
        QCOMPARE(page->text(box(73)), QStringLiteral("188"));
        QCOMPARE(page->text(box(74)), QStringLiteral("288"));
        QCOMPARE(page->text(box(82)), QStringLiteral("#000000"));
        // Before any package, the title, price and sold boxes of product one are disabled, and so
        // are boxes 73 and 74. Boxes 1, 2, 71 and 72 are always enabled.
        for (int i : {0, 3, 4, 73, 74})
            QVERIFY2(!field(i)->isEnabled(), qPrintable(box(i)));
        for (int i : {1, 2, 71, 72})
            QVERIFY2(field(i)->isEnabled(), qPrintable(box(i)));
        for (const auto &s : Swatches)
            QVERIFY(page->findChild<Swatch *>(s)->isHidden());
        for (int i = 83; i <= 86; ++i)
            QVERIFY(field(i)->isHidden());

        // Each pair maps a Text20 element to its start caption. The element order 5, 1, 4, 3, 2 is
        // the header-line order that checkFieldsFollow uses.
        const QList<std::pair<int, QString>> headerBoxes = {{5, QStringLiteral("验证行数")},
                                                            {1, QStringLiteral("检查图片个数")},
                                                            {4, QStringLiteral("标题")},
                                                            {3, QStringLiteral("价格数量")},
                                                            {2, QStringLiteral("检查颜色")}};
        for (const auto &[element, text] : headerBoxes)
            QCOMPARE(page->text(QStringLiteral("Text20(%1)").arg(element)), text);

        const QStringList captions = {
            QStringLiteral("预览效果"), QStringLiteral("生成代码"), QStringLiteral("复制代码"), QStringLiteral("导出"),
            QStringLiteral("导入"),     QStringLiteral("模块选择"), QStringLiteral("模块下载")};
        for (int i = 0; i < 7; ++i) {
            auto *b = page->findChild<QPushButton *>(QStringLiteral("Command27(%1)").arg(i));
            QVERIFY(b);
            QCOMPARE(b->text(), captions.at(i));
            // Only export, import, module select and download (indices 3 to 6) work without a
            // package. Preview, generate and copy wait for one.
            QCOMPARE(b->isEnabled(), i >= 3);
        }
    }

    void examplePackages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("products");
        QTest::newRow("grid6") << QStringLiteral("grid6") << 6;
        QTest::newRow("list12") << QStringLiteral("list12") << 12;
    }
    // The package is read directly with diy::readPackage first, so the header, template and plain
    // text the page should show come from the reader itself.
    void examplePackages()
    {
        QFETCH(QString, name);
        QFETCH(int, products);
        const QString path = QStringLiteral(LANQI_SOURCE_DIR "/templates/diy/%1.clc").arg(name);
        const diy::ReadResult read = diy::readPackage(lanqi::test::readBytes(path));
        QVERIFY(read.ok());
        // The tab is moved off index 0 first, so that the later check shows the load itself
        // returns to the first tab.
        page->findChild<QTabWidget *>(QStringLiteral("SSTab11"))->setCurrentIndex(3);

        load(path);

        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(diy::productCount(read.package.header.at(1)), products);
        checkFieldsFollow(read.package.header);
        QCOMPARE(page->findChild<QTabWidget *>(QStringLiteral("SSTab11"))->currentIndex(), 0);
        QCOMPARE(page->text(QStringLiteral("RichTextBox8(1)")), read.package.templateText);
        QVERIFY(button(0)->isEnabled() && button(1)->isEnabled());
        // Copy stays disabled after a load. It is enabled only once code has been generated, as
        // generate_startsAtTheTemplateAndCopies checks.
        QVERIFY(!button(2)->isEnabled());
        QCOMPARE(page->text(QStringLiteral("Text22")), path);
        QCOMPARE(page->text(QStringLiteral("Text23")), diy::scratchPath());
        // The scratch file named in Text23 must hold exactly the deciphered bytes of the package.
        QCOMPARE(lanqi::test::readBytes(diy::scratchPath()), read.plain);

        // The load previews the module in Form3.
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(form3 && form3->isVisible());
        // yl.htm is decoded from GB18030. It must contain box 1's value but neither the raw image
        // placeholder nor the marker, so the preview filled placeholders and dropped the marker.
        const QString shown = decodeGb18030(lanqi::test::readBytes(sandbox->workFile(QStringLiteral("yl.htm"))));
        QVERIFY(shown.contains(page->text(box(1))));
        QVERIFY(!shown.contains(QStringLiteral("[图片一]")));
        QVERIFY(!shown.contains(Marker));
    }

    // Each header line runs its rule as the reader defines it; a line the
    // reader does not know leaves the state of the reset before it.
    void headerLines_data()
    {
        QTest::addColumn<QStringList>("header");
        // The test does not compute expected results itself; checkFieldsFollow asks the diy::
        // reader functions. Row names only describe what those functions answer, for example
        // twelve products for [BC], none for [BG], for a trailing space, for lower case, or for a
        // repeated price code.
        QTest::newRow("[BC]: products 1 to 12") << QStringList{"[BCA]", "[BC]", "", "", ""};
        QTest::newRow("one product, everything on")
            << QStringList{"", "[AB]", "[BT]", "[JS]", "[BJ][ZT][YS][QT][SCB][SCC][SCD][SCE]"};
        QTest::newRow("background and two materials") << QStringList{"", "[AC]", "", "", "[BJ][SCB][SCC]"};
        QTest::newRow("price only") << QStringList{"", "[BF]", "[BT]", "[JG]", ""};
        QTest::newRow("sold only") << QStringList{"", "[AJ]", "", "[YS]", "[SCE]"};
        QTest::newRow("sixteen products: none") << QStringList{"", "[BG]", "", "", ""};
        QTest::newRow("code with a space: none") << QStringList{"", "[AF] ", "", "", ""};
        QTest::newRow("lower-case switches: none") << QStringList{"", "[ac]", "[bt]", "[js]", "[bj][scb]"};
        QTest::newRow("two price codes: none") << QStringList{"", "[AB]", "[BT][BT]", "[JG][YS]", ""};
    }
    void headerLines()
    {
        QFETCH(QStringList, header);
        const QString path = sandbox->path(QStringLiteral("h.clc"));
        QVERIFY(lanqi::test::writeBytes(path, package(header, Body)));
        load(path);
        QVERIFY(dialogs->messages().isEmpty());
        QStringList read = header;
        read[0] += Marker;
        checkFieldsFollow(read);
    }

    void twelveProducts_leaveTheLastThreeTabsCovered()
    {
        const QString path = sandbox->path(QStringLiteral("bc.clc"));
        QVERIFY(lanqi::test::writeBytes(path, package({"", "[BC]", "", "", "[BJ][SCB][SCC]"}, Body)));
        load(path);
        // [BC] shows frames 0 to 11 and hides 12 to 14. Frame 15 is shown because switches are
        // present, which leaves 16 - 12 - 1 = 3 covers.
        for (int g = 0; g < 15; ++g)
            QCOMPARE(page->findChild<QGroupBox *>(frame(g))->isHidden(), g >= 12);
        QCOMPARE(covers(), 3);
        // The other tab shows the background swatch and the first two materials only.
        QVERIFY(!page->findChild<QGroupBox *>(frame(15))->isHidden());
        QVERIFY(!page->findChild<Swatch *>(Swatches.at(0))->isHidden());
        for (int c = 1; c < 4; ++c)
            QVERIFY(page->findChild<Swatch *>(Swatches.at(c))->isHidden());
        // [SCB] and [SCC] show the first two material boxes (83 and 84). The other two stay
        // hidden.
        QVERIFY(!field(83)->isHidden() && !field(84)->isHidden());
        QVERIFY(field(85)->isHidden() && field(86)->isHidden());
    }

    void secondPackageWithLess_hidesWhatTheFirstShowed()
    {
        load(QStringLiteral(LANQI_SOURCE_DIR "/templates/diy/list12.clc"));
        // list12 leaves frame 11 and the fourth swatch visible. The second load must hide them
        // again, so each load resets before applying its header.
        QVERIFY(!page->findChild<QGroupBox *>(frame(11))->isHidden());
        QVERIFY(!page->findChild<Swatch *>(Swatches.at(3))->isHidden());
        const QString path = sandbox->path(QStringLiteral("two.clc"));
        QVERIFY(lanqi::test::writeBytes(path, package({"", "[AC]", "", "[YS]", ""}, Body)));
        load(path);
        for (int g = 0; g < 16; ++g)
            QCOMPARE(page->findChild<QGroupBox *>(frame(g))->isHidden(), g >= 2);
        // Two products are shown and the switch line is empty, so frame 15 is hidden too: 16 - 2 =
        // 14 covers.
        QCOMPARE(covers(), 14);
        // [YS] enables only the sold box of product one. With no title code, box 0 stays disabled,
        // and box 3, the price box, does too.
        QVERIFY(!field(0)->isEnabled() && !field(3)->isEnabled());
        QVERIFY(field(4)->isEnabled());
        QVERIFY(page->findChild<Swatch *>(Swatches.at(3))->isHidden());
    }

    // The code starts at the template's first line, with the two line breaks
    // after it gone too; a sold box left disabled still fills its placeholder.
    void generate_startsAtTheTemplateAndCopies()
    {
        const QString path = sandbox->path(QStringLiteral("g.clc"));
        const QString body
            = QStringLiteral("<div id=\"first\">[标题一]\r\n<p>two</p>\r\n<p>three</p>\r\n<p>[已售一]</p>"
                             "\r\n<i>[价格二]</i>\r\n");
        QVERIFY(lanqi::test::writeBytes(path, package({"", "[AB]", "[BT]", "[JG]", ""}, body)));
        load(path);
        QVERIFY(!field(4)->isEnabled());
        QVERIFY(field(3)->isEnabled());
        // Box 8 is product two's price box (5 × 1 + 3), so [价格二] becomes 99.
        page->setText(box(8), QStringLiteral("99"));
        dialogs->clear();

        button(1)->click();
        const QString expected
            = QStringLiteral("<div id=\"first\">请输入标题<p>two</p><p>three</p>\r\n<p>288</p>\r\n<i>99</i>\r\n");
        // The model's own generateCode output is compared directly, and it keeps CR LF.
        QCOMPARE(generateCode(page->module(), page->values()).text, expected);
        // The code box, like every code box, shows line ends as LF.
        const QString code = page->codeBox()->toPlainText();
        QCOMPARE(code, QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("成功生成网页代码")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        // Copy becomes enabled only after a successful generate. It then puts the code box text,
        // in its LF form, on the clipboard.
        QVERIFY(button(2)->isEnabled());
        button(2)->click();
        QCOMPARE(QApplication::clipboard()->text(), code);
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));
    }

    // "从代码恢复" and "批量生成" need the template a package brings, as
    // "生成代码" does; once it is in, code the page made comes back.
    void recoverAndBatch_waitForAPackage()
    {
        // The button object names come from ModulePage constants stored as UTF-16.
        auto *recover = page->findChild<QPushButton *>(QString::fromUtf16(ModulePage::RecoverButton));
        auto *batch = page->findChild<QPushButton *>(QString::fromUtf16(ModulePage::BatchButton));
        QVERIFY(recover && batch);
        QVERIFY(!recover->isEnabled());
        QVERIFY(!batch->isEnabled());

        const QString path = sandbox->path(QStringLiteral("r.clc"));
        QVERIFY(lanqi::test::writeBytes(path, package({"", "[AB]", "[BT]", "[JG]", ""},
                                       QStringLiteral("<div>[标题一]</div>\r\n<i>[价格一]</i>\r\n"))));
        load(path);
        QVERIFY(recover->isEnabled());
        QVERIFY(batch->isEnabled());

        page->setText(box(0), QStringLiteral("恢复的标题"));
        page->setText(box(3), QStringLiteral("77"));
        // Code is generated from distinctive values, and then the boxes are overwritten, so only a
        // working recover brings the first values back.
        const QString code = generateCode(page->module(), page->values()).text;
        page->setText(box(0), QStringLiteral("别的"));
        page->setText(box(3), QStringLiteral("1"));
        dialogs->clear();
        // The generated code is queued as the answer to the long-text dialog that recover opens.
        dialogs->longTexts.push_back(code);
        recover->click();
        // The test polls until recover is enabled again, so the box checks run after recovery has
        // finished.
        QTRY_VERIFY(recover->isEnabled());
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
        QCOMPARE(page->text(box(0)), QStringLiteral("恢复的标题"));
        QCOMPARE(page->text(box(3)), QStringLiteral("77"));
    }

    // What the maker writes is what the page takes: CR LF, no-break spaces and
    // the marker word wherever the author left it (every occurrence goes).
    void packedTemplate_comesBackExactly()
    {
        const QString body
            = QStringLiteral("<p style=\"a\">\u00a0[标题一]%1</p>\r\n\r\n<b>%1[价格一]</b>\r\n\t<i>%1</i>").arg(Marker);
        const diy::PackResult packed
            = diy::pack(QStringLiteral("\r\n[AB]\r\n[BT]\r\n[JS]\r\n[ZT]\r\n") + body, diy::Secrets::fromSettings());
        QVERIFY2(packed.ok(), qPrintable(packed.error));
        const QString path = sandbox->path(QStringLiteral("packed.clc"));
        QVERIFY(lanqi::test::writeBytes(path, packed.package));
        load(path);
        QVERIFY(dialogs->messages().isEmpty());
        // The template box keeps one CR LF for each of the five header lines but none of their
        // codes, then the body with every marker occurrence removed.
        QString expected = QStringLiteral("\r\n").repeated(5) + body;
        expected.remove(Marker);
        QCOMPARE(page->text(QStringLiteral("RichTextBox8(1)")), expected);
    }

    void refusedFiles_keepTheModuleLoadedBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // An empty file gets its own message and title. The other refusals share LoadFailed with
        // an empty title.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("你选择的文件已损坏！") << QStringLiteral("提示！");
        // This key differs from package()'s default only in its last letter.
        QTest::newRow("wrong key") << package({"", "[AB]", "", "", ""}, Body, QStringLiteral("fjordvel")) << LoadFailed
                                   << QString();
        QTest::newRow("not enciphered") << encodeGb18030(QStringLiteral("\r\n[AB]\r\n\r\n\r\n\r\n") + Marker)
                                        << LoadFailed << QString();
        // The written bytes are then grown by resize to MaxPackageBytes + 1, so the file is one
        // byte over the cap.
        QTest::newRow("over the size cap") << QByteArray("sparse") << LoadFailed << QString();
    }
    void refusedFiles_keepTheModuleLoadedBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // A good module is loaded first, and its values and frame states are recorded so that a
        // refusal can be shown to change nothing.
        load(QStringLiteral(LANQI_SOURCE_DIR "/templates/diy/grid6.clc"));
        const Values before = page->values();
        QList<bool> framesBefore;
        for (int g = 0; g < 16; ++g)
            framesBefore << page->findChild<QGroupBox *>(frame(g))->isHidden();
        dialogs->clear();

        const QString path = sandbox->path(QStringLiteral("bad.clc"));
        QVERIFY(lanqi::test::writeBytes(path, bytes));
        if (bytes == "sparse")
            QVERIFY(QFile(path).resize(diy::MaxPackageBytes + 1));
        load(path);

        // Exactly one message, with the expected title, is shown for each refusal.
        QCOMPARE(dialogs->messages(), QStringList{message});
        QCOMPARE(dialogs->shown.last().title, title);
        for (const QString &name :
             {QStringLiteral("RichTextBox8(1)"), QStringLiteral("Text20(1)"), QStringLiteral("Text20(2)"),
              QStringLiteral("Text20(3)"), QStringLiteral("Text20(4)")})
            QCOMPARE(page->text(name), before.value(name));
        for (int g = 0; g < 16; ++g)
            QCOMPARE(page->findChild<QGroupBox *>(frame(g))->isHidden(), framesBefore.at(g));
        // Preview and generate stay enabled because the earlier module is still loaded.
        QVERIFY(button(0)->isEnabled() && button(1)->isEnabled());
    }

    void cancelledChoice_saysSoInThePathBoxOnly()
    {
        // No file is queued in dialogs->files, so this open dialog returns a cancel.
        button(5)->click();
        QCOMPARE(page->text(QStringLiteral("Text22")), QStringLiteral("你取消了打开"));
        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("打开文件"));
        // The main window was disabled while the dialog was up and is enabled again afterwards.
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>{false});
        QVERIFY(window->isEnabled());
        // Nothing was loaded, so preview stays disabled.
        QVERIFY(!button(0)->isEnabled());
    }

    // 83 lines without a package: products, decimal colours, materials.
    void dataFile_roundTripAndOtherCountsRefused()
    {
        // Boxes 0 to 74 (fifteen products × five boxes) get distinct values, so line order in the
        // file can be checked.
        for (int i = 0; i < 75; ++i)
            page->setText(box(i), QStringLiteral("值%1").arg(i));
        dialogs->colours.push_back(255);
        // The queued colour 255 is taken by swatch 2. Box 79 stores it in decimal and box 80 shows
        // #FF0000, so red is held in the low byte.
        Q_EMIT page->findChild<Swatch *>(Swatches.at(2))->clicked();
        QCOMPARE(page->text(box(79)), QStringLiteral("255"));
        QCOMPARE(page->text(box(80)), QStringLiteral("#FF0000"));
        page->setText(box(86), QStringLiteral("http://x/4.jpg"));

        const QString path = sandbox->path(QStringLiteral("diy.clc"));
        dialogs->files.push_back(path);
        button(3)->click();
        const auto lines = readDataFile(path);
        QVERIFY(lines);
        // The 83 lines are 75 product boxes, then four decimal colours at 75 to 78 (only the third
        // is set), then four materials at 79 to 82.
        QCOMPARE(lines->size(), 83);
        QCOMPARE(lines->at(74), QStringLiteral("值74"));
        QCOMPARE(lines->mid(75, 4), QStringList({"0", "0", "255", "0"}));
        QCOMPARE(lines->at(82), QStringLiteral("http://x/4.jpg"));
        const Values exported = page->values();

        for (int n : {82, 84}) {
            const QString other = sandbox->path(QStringLiteral("n%1.clc").arg(n));
            QStringList changed = *lines;
            changed[0] = QStringLiteral("改过");
            // For 84 the extra line is appended to changed itself before it is written.
            QVERIFY(writeDataFile(other, n < 83 ? changed.mid(0, n) : changed << QStringLiteral("多")));
            dialogs->clear();
            dialogs->files.push_back(other);
            button(4)->click();
            QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非更多DIY模块数据或数据已损坏！")});
            QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
            QCOMPARE(page->values(), exported);
        }

        // Every box is cleared and box 79 is set to 0, so the import must restore each box,
        // including the colour.
        for (int i = 0; i <= 86; ++i)
            page->setText(box(i), QString());
        page->setText(box(79), QStringLiteral("0"));
        dialogs->files.push_back(path);
        button(4)->click();
        for (int i = 0; i <= 86; ++i)
            QCOMPARE(page->text(box(i)), exported.value(box(i)));
        // After import the swatch's style sheet also shows the imported colour, not just box 79.
        QVERIFY(page->findChild<Swatch *>(Swatches.at(2))->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
    }

    void downloadButton_opensTheConfiguredPage()
    {
        Settings::setText(keys::DiyDownloadPage, QStringLiteral("http://127.0.0.1:9/diy.asp"));
        test::UrlRecorder recorder;
        button(6)->click();
        // The recorder must hold exactly one URL, the one read from the setting at click time.
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/diy.asp"))});
    }

private:
    // Button indices follow the captions checked in startState_nothingLoaded: 0 preview, 1
    // generate, 2 copy, 3 export, 4 import, 5 module select, 6 download.
    QPushButton *button(int i) const { return page->button(i); }
    QWidget *field(int i) const { return page->findChild<QLineEdit *>(box(i)); }

    // The notes shown in place of hidden frames.
    int covers() const
    {
        int n = 0;
        // findChildren searches recursively, so covers on every tab are counted, and only the
        // visible ones count.
        for (auto *label : page->findChildren<QLabel *>())
            if (label->text() == Cover && !label->isHidden())
                ++n;
        return n;
    }

    void load(const QString &path)
    {
        // The path is queued as the next file-dialog answer, and then module select is clicked.
        dialogs->files.push_back(path);
        button(5)->click();
        // Module select is disabled while a load runs. Waiting up to 30 s for it to come back
        // means the load has finished, whether it failed or not.
        QTRY_VERIFY_WITH_TIMEOUT(button(5)->isEnabled(), 30000);
    }

    // The page's fields against the reader's rules for a loaded header; a rule
    // with no answer leaves the reset state (hidden, disabled).
    void checkFieldsFollow(const QStringList &header)
    {
        for (int line = 0; line < 5; ++line) {
            const int element = QList<int>{5, 1, 4, 3, 2}.at(line);
            QCOMPARE(page->text(QStringLiteral("Text20(%1)").arg(element)), header.at(line));
        }
        // If there is no product count, all fifteen product frames stay hidden.
        const int products = diy::productCount(header.at(1)).value_or(0);
        for (int g = 0; g < 15; ++g)
            QCOMPARE(page->findChild<QGroupBox *>(frame(g))->isHidden(), g >= products);
        const bool titles = diy::titlesEnabled(header.at(2)).value_or(false);
        const diy::PriceSold priceSold = diy::priceSoldEnabled(header.at(3)).value_or(diy::PriceSold{});
        // Product k owns boxes 5k to 5k+4, in the order title, two always-enabled boxes, price,
        // sold. For k = 1 that is title 5, price 8 and sold 9.
        for (int k = 0; k < 15; ++k) {
            QCOMPARE(field(5 * k)->isEnabled(), titles);
            QVERIFY(field(5 * k + 1)->isEnabled() && field(5 * k + 2)->isEnabled());
            QCOMPARE(field(5 * k + 3)->isEnabled(), priceSold.price);
            QCOMPARE(field(5 * k + 4)->isEnabled(), priceSold.sold);
        }
        const diy::Switches s = diy::switches(header.at(4));
        // Frame 15 is shown only when at least one switch is set.
        QCOMPARE(page->findChild<QGroupBox *>(frame(15))->isHidden(), !s.any());
        const QList<bool> colours = {s.background, s.text, s.priceSold, s.other};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(page->findChild<Swatch *>(Swatches.at(c))->isHidden(), !colours.at(c));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(field(83 + i)->isHidden(), !s.materials.at(i));
        // One cover is counted for each hidden frame. For twelve products with switches that is 16
        // - 12 - 1 = 3.
        QCOMPARE(covers(), 16 - products - (s.any() ? 1 : 0));
    }

    // This is set in each init from the window's "diy" page.
    ModulePage *page = nullptr;
};

LANQI_WIDGET_TEST_MAIN(DiyTest)

#include "diy_test.moc"
