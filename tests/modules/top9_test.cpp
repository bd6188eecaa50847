// TOP9热销榜 through the main window, and "保存素材" against a loopback server.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/filedownload.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "modules/common/numerals.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/loopbackhttp.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>
#include <array>

using namespace lanqi;

namespace {

// Names "Text15(i)". The page test shows boxes 0 to 84 exist.
QString box(int i) { return QStringLiteral("Text15(%1)").arg(i); }
// Boxes 82, 83 and 84 hold the left arrow, right arrow and cart addresses. They are in the same
// row order as the save-material buttons 5, 6 and 7.
constexpr int FirstMaterial = 82;

const Module &top9() { return *findModule(QStringLiteral("top9")); }

// Encodes a solid RGB32 image of the given size as PNG in memory. The loopback server serves these
// bytes, so a saved file can be compared byte for byte and its pixel size checked.
QByteArray png(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every placeholder of the table, in no particular order.
QStringList placeholders()
{
    QStringList all;
    for (const char16_t *name : {u"图片连接", u"产品连接", u"收藏连接", u"标题", u"HOTSALE", u"价格", u"售出", u"人气"})
        for (int k = 1; k <= 9; ++k)
            all << u'[' + QString::fromUtf16(name) + chineseNumeral(k) + u']';
    for (const char16_t *name : {u"[背景颜色]", u"[HOT颜色]", u"[热销颜色]", u"[购买颜色]", u"[收藏颜色]", u"[左箭头]",
                                 u"[右箭头]", u"[购物车]"})
        all << QString::fromUtf16(name);
    return all;
}

} // namespace

// Each slot opens a fresh main window, looks up the top9 page and closes the window in cleanup, so
// nothing carries over between slots.
class Top9Test : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The loopback server is reached directly whatever proxy the machine sets.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
    void init()
    {
        openWindow();
        page = window->modulePage(QStringLiteral("top9"));
        QVERIFY(page);
    }
    void cleanup() { closeWindow(); }

    void page_startsWithTheTabsButtonsAndDefaults()
    {
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SSTab5"));
        QVERIFY(tabs);
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        // Nine product tabs and one colour tab, in this order.
        QCOMPARE(captions, QStringList({"设置产品一", "设置产品二", "设置产品三", "设置产品四", "设置产品五",
                                        "设置产品六", "设置产品七", "设置产品八", "设置产品九", "颜色与其他"}));
        // Text15(0) to Text15(84) all exist as line edits, and Label31(0) to (4) exist as the five
        // colour swatches.
        for (int i = 0; i < 85; ++i)
            QVERIFY2(window->findChild<QLineEdit *>(box(i)), qPrintable(box(i)));
        for (int c = 0; c < 5; ++c)
            QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label31(%1)").arg(c)));

        const QStringList buttonCaptions
            = {"预览效果", "生成代码", "复制代码", "导入数据", "导出数据", "保存素材", "保存素材", "保存素材"};
        for (int i = 0; i < buttonCaptions.size(); ++i) {
            QCOMPARE(button(i)->text(), buttonCaptions.at(i));
            // Buttons 5, 6 and 7 share one caption. Only copy, button 2, starts disabled.
            QCOMPARE(button(i)->isEnabled(), i != 2);
        }
        // Before any generation the code box shows a fixed notice instead of code.
        QCOMPARE(codeBox()->toPlainText(),
                 QStringLiteral("温馨提示！\n因淘宝禁止外链图片，部分素材已经引回本店图片空间！\n"
                                "如亲在使用模块的时候出现不能使用他人空间图片，请检查素材是否从自己空间引用！"));

        // The #RRGGBB boxes come from the decimal defaults.
        const QStringList hex = {"#EFE2CF", "#8F6E41", "#8F6E41", "#999999", "#000000"};
        // Box 73 + 2c shows the hex form of the decimal default in box 72 + 2c, for c from 0 to 4.
        for (int c = 0; c < 5; ++c)
            QCOMPARE(page->text(box(73 + 2 * c)), hex.at(c));

        int h0t = 0, wide = 0, cart = 0;
        for (auto *label : page->findChildren<QLabel *>()) {
            h0t += label->text() == QStringLiteral("H0T SALE:");
            wide += label->text() == QStringLiteral("最佳分辨率:22x84");
            cart += label->text() == QStringLiteral("最佳分辨率:55x47");
        }
        // Nine labels carry "H0T SALE:", two carry the 22x84 size and one the 55x47 size. The
        // save-material test serves the same sizes for the arrows and the cart.
        QCOMPARE(h0t, 9);
        QCOMPARE(wide, 2);
        QCOMPARE(cart, 1);
    }

    void selectPage_previewsButLeavesCopyDisabled()
    {
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(6);
        // The top9 entry is Command15(3) on page 6 of SSTab1. Clicking it flips SSTab4 to its
        // second page and shows Form3.
        auto *entry = window->findChild<QPushButton *>(QStringLiteral("Command15(3)"));
        QVERIFY(entry && entry->isVisible());
        entry->click();
        QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("SSTab4"))->currentIndex(), 1);
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QVERIFY(form3 && form3->isVisible());
        const QString preview = previewPage(top9(), page->values()).text;
        QVERIFY(!preview.contains(QStringLiteral("你好")));
        // The file on disk is exactly the GB18030 encoding of previewPage for the current values
        // plus one final CR LF.
        QCOMPARE(lanqi::test::readBytes(sandbox->workFile(QStringLiteral("yl.htm"))), encodeGb18030(preview) + "\r\n");

        // Preview button 0 leaves the notice in the code box, keeps copy disabled and shows no
        // dialog.
        const QString notice = codeBox()->toPlainText();
        button(0)->click();
        QVERIFY(!button(2)->isEnabled());
        QCOMPARE(codeBox()->toPlainText(), notice);
        QVERIFY(dialogs->shown.isEmpty());
    }

    void generateThenCopy_defaultsRankNineSlides()
    {
        button(1)->click();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("成功生成网页代码")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        QVERIFY(button(2)->isEnabled());

        const QString code = codeBox()->toPlainText();
        // at starts at -1, so the first check only requires No.1 to be present. Each later rank
        // must first occur further on, which proves the order.
        qsizetype at = -1;
        for (int k = 1; k <= 9; ++k) {
            const qsizetype next = code.indexOf(QStringLiteral("No.%1").arg(k));
            QVERIFY2(next > at, qPrintable(QStringLiteral("No.%1").arg(k)));
            at = next;
        }
        // None of the 80 placeholders may remain after generation.
        for (const QString &p : placeholders())
            QVERIFY2(!code.contains(p), qPrintable(p));
        // The background takes box 73's default, "#EFE2CF".
        QVERIFY(code.contains(QStringLiteral("background: #EFE2CF;")));

        button(2)->click();
        QCOMPARE(QApplication::clipboard()->text(), code);
        QCOMPARE(dialogs->messages().last(), QStringLiteral("成功复制网页代码"));
    }

    void valueHoldingALaterPlaceholder_isChangedByThatStep()
    {
        Values v = defaultValues(top9());
        // Placeholders typed into box 27 are filled by later steps: [价格一] becomes product one's
        // default price, 38, and [购物车] becomes the cart address in box 84.
        test::typeIn(top9(), v, box(27), QStringLiteral("特价[价格一]元[购物车]")); // title of product one
        const QString code = generateCode(top9(), v).text;
        QVERIFY(code.contains(QStringLiteral("特价38元") + v.value(box(84))));
    }

    void exportThenImport_restoresAllEightyLines()
    {
        // Text goes into boxes 0 to 71 and material addresses into boxes 82 to 84. Boxes 72 to 81
        // hold the colours.
        for (int i = 0; i < 72; ++i)
            page->setText(box(i), QStringLiteral("值%1").arg(i));
        for (int i = FirstMaterial; i < FirstMaterial + 3; ++i)
            page->setText(box(i), QStringLiteral("http://127.0.0.1/m%1.png").arg(i));
        // These three tab switches make the colour tab current, so the Label31 swatches are on
        // screen for the clicks.
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(6);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab4"))->setCurrentIndex(1);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab5"))->setCurrentIndex(9);
        // Each click stores the next scripted colour in box 72 + 2c. For example, 12345 is
        // 0x003039: red 0x39, green 0x30, blue 0x00, so box 79 shows "#393000".
        const QList<qint32> chosen = {255, 65280, 16711680, 12345, 16777215};
        for (int c = 0; c < 5; ++c) {
            dialogs->colours.push_back(chosen.at(c));
            QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("Label31(%1)").arg(c)), Qt::LeftButton);
        }
        QCOMPARE(page->text(box(73)), QStringLiteral("#FF0000"));
        QCOMPARE(page->text(box(79)), QStringLiteral("#393000"));
        Values before;
        for (int i = 0; i < 85; ++i)
            before.insert(box(i), page->text(box(i)));

        const QString path = sandbox->path(QStringLiteral("top9.clc"));
        dialogs->files.push_back(path);
        button(4)->click();
        const auto lines = readDataFile(path);
        QVERIFY(lines);
        QCOMPARE(lines->size(), 80);
        QCOMPARE(lines->at(27), QStringLiteral("值27"));
        QCOMPARE(lines->mid(72, 5), QStringList({"255", "65280", "16711680", "12345", "16777215"}));
        QCOMPARE(lines->at(79), before.value(box(84)));

        // The text and material boxes are blanked and the decimals zeroed, so the import must
        // restore all 85 boxes, the derived hex ones included.
        for (int i = 0; i < 85; ++i)
            if (i < 72 || i >= FirstMaterial)
                page->setText(box(i), QString());
        for (int c = 0; c < 5; ++c)
            page->setText(box(72 + 2 * c), QStringLiteral("0"));

        dialogs->files.push_back(path);
        button(3)->click();
        for (int i = 0; i < 85; ++i)
            QCOMPARE(page->text(box(i)), before.value(box(i)));
        QVERIFY(dialogs->messages().isEmpty());
        // Both file dialogs are shown over a disabled main window, which is enabled again
        // afterwards.
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>({false, false}));
        QVERIFY(window->isEnabled());
    }

    void import_refusesOtherLineCounts_data()
    {
        QTest::addColumn<int>("count");
        // One line on either side of the required 80.
        QTest::newRow("79 lines") << 79;
        QTest::newRow("81 lines") << 81;
    }
    void import_refusesOtherLineCounts()
    {
        QFETCH(int, count);
        QStringList lines;
        for (int k = 1; k <= count; ++k)
            lines << QStringLiteral("1%1").arg(k);
        const QString path = sandbox->path(QStringLiteral("wrong.clc"));
        QVERIFY(writeDataFile(path, lines));
        const Values before = page->values();
        dialogs->files.push_back(path);
        button(3)->click();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非TOP9热销榜数据或数据已损坏！")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        QCOMPARE(page->values(), before);
        QVERIFY(window->isEnabled());
    }

    void template_placeholderCounts()
    {
        const QString t = templateText(top9());
        for (int k = 1; k <= 9; ++k) {
            const QString n = chineseNumeral(k);
            // For each product, the template must hold its product link four times, its picture
            // link twice, each of the other six fields once and its rank label once.
            QCOMPARE(t.count(QStringLiteral("[产品连接") + n + u']'), 4);
            QCOMPARE(t.count(QStringLiteral("[图片连接") + n + u']'), 2);
            for (const char16_t *once : {u"收藏连接", u"标题", u"HOTSALE", u"价格", u"售出", u"人气"})
                QCOMPARE(t.count(u'[' + QString::fromUtf16(once) + n + u']'), 1);
            QCOMPARE(t.count(QStringLiteral("No.%1").arg(k)), 1);
        }
    }

    void saveMaterial_savesTheBuiltInSample_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("left arrow") << 0 << QStringLiteral("left.png") << QSize(22, 84);
        QTest::newRow("right arrow") << 1 << QStringLiteral("right.png") << QSize(22, 84);
        QTest::newRow("cart") << 2 << QStringLiteral("cart.png") << QSize(55, 47);
    }
    void saveMaterial_savesTheBuiltInSample()
    {
        QFETCH(int, row);
        // row picks the setting key, the served file name and the image size. Button 5 + row and
        // box 82 + row belong to the same item.
        const SettingKey key = std::array{keys::Top9LeftArrow, keys::Top9RightArrow, keys::Top9Cart}.at(row);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        test::LoopbackHttp server;
        QVERIFY(server.listening());
        const QByteArray sample = png(size, Qt::red);
        // The built-in sample is served in red under the name the setting points to. A blue image
        // of the same size is served at /mine.png.
        server.page(u'/' + name, sample, "image/png");
        server.page(QStringLiteral("/mine.png"), png(size, Qt::blue), "image/png");
        Settings::setText(key, server.url(u'/' + name));
        // The user has already put an address of their own into the box.
        page->setText(box(FirstMaterial + row), server.url(QStringLiteral("/mine.png")));

        // The scripted save dialog answers with this path.
        const QString target = sandbox->path(QStringLiteral("saved.png"));
        dialogs->files.push_back(target);
        QPushButton *save = button(5 + row);
        save->click();
        QVERIFY(!save->isEnabled()); // the transfer runs on while the window stays usable
        // The transfer finishes after click() returns, so QTRY polls for up to 60 s until the
        // single result message appears.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages().size(), 1, 60000);

        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("save"));
        QCOMPARE(dialogs->shown.first().text, name); // proposed from the address
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>{false});
        // Only the setting's address is requested. The box's own address is never fetched, and the
        // saved bytes are the red sample.
        QCOMPARE(server.targets(), QStringList{u'/' + name});
        QCOMPARE(lanqi::test::readBytes(target), sample);
        QCOMPARE(QImage(target).size(), size);
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        // The success message names the target with native separators. Afterwards the caption is
        // restored and the button is enabled again.
        QVERIFY(dialogs->messages().first().contains(QDir::toNativeSeparators(target)));
        QCOMPARE(save->text(), QStringLiteral("保存素材"));
        QVERIFY(save->isEnabled());
        QVERIFY(window->isEnabled());
    }

    void saveMaterial_failureKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("reason");
        // One case is a live server answering 404 for a missing file, the other an address where
        // nothing listens. Each reason text must appear in the failure message.
        QTest::newRow("404") << true << QStringLiteral("404");
        QTest::newRow("server closed") << false << QStringLiteral("服务器拒绝连接");
    }
    void saveMaterial_failureKeepsTheOldFile()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, reason);
        test::LoopbackHttp server;
        QVERIFY(server.listening());
        const QString address
            = serverUp ? server.url(QStringLiteral("/gone.png")) : test::closedAddress(QStringLiteral("/left.png"));
        Settings::setText(keys::Top9LeftArrow, address);
        const QString target = sandbox->path(QStringLiteral("old.png"));
        QFile old(target);
        // A three-byte file "old" already sits at the target path.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();

        dialogs->files.push_back(target);
        button(5)->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages().size(), 1, 60000);
        const QString message = dialogs->messages().first();
        QVERIFY2(message.startsWith(QStringLiteral("下载失败")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        QCOMPARE(lanqi::test::readBytes(target), QByteArray("old"));
        // After the failure, old.png is the only name in the folder starting with it, so no
        // partial or side copy is left.
        QCOMPARE(QDir(sandbox->path(QString())).entryList({QStringLiteral("old.png*")}, QDir::Files),
                 QStringList{QStringLiteral("old.png")});
        QCOMPARE(button(5)->text(), QStringLiteral("保存素材"));
        QVERIFY(button(5)->isEnabled());
    }

    void saveMaterial_cancelledFetchesNothing()
    {
        test::LoopbackHttp server;
        QVERIFY(server.listening());
        Settings::setText(keys::Top9Cart, server.url(QStringLiteral("/cart.png")));
        // No file is scripted, so the save dialog is cancelled. Only that one dialog appears, no
        // FileDownload is made under the button, and the button stays enabled.
        button(7)->click();
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("save"));
        QVERIFY(button(7)->findChildren<FileDownload *>().isEmpty());
        QVERIFY(button(7)->isEnabled());
        QVERIFY(window->isEnabled());
    }

    void browser_ranksNineSlides()
    {
        const QString path = sandbox->path(QStringLiteral("page.htm"));
        QVERIFY(writeTextFile(path, previewPage(top9(), defaultValues(top9())).text));
        QWebEngineView view;
        view.resize(1000, 800);
        view.load(QUrl::fromLocalFile(path));
        QVERIFY(test::waitForLoad(&view));
        // For each li in the content list of .top20, the script takes the first "No." followed by
        // a digit, or "-" if there is none. The nine entries must read No.1 to No.9 in document
        // order, with nine nav items alongside.
        const QString ranks
            = QStringLiteral("Array.from(document.querySelectorAll('.top20 ul.content > li')).map(function (li) {"
                             " var m = li.textContent.match(/No\\.\\d/); return m ? m[0] : '-'; }).join(' ')");
        QCOMPARE(test::evaluate(&view, ranks).toString(),
                 QStringLiteral("No.1 No.2 No.3 No.4 No.5 No.6 No.7 No.8 No.9"));
        QCOMPARE(
            test::evaluate(&view, QStringLiteral("document.querySelectorAll('.top20 ul.nav > li').length")).toInt(), 9);
    }

private:
    // Command17 is this page's button array: 0 previews, 1 generates, 2 copies, 3 imports, 4
    // exports, and 5 to 7 save the materials.
    QPushButton *button(int i) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command17(%1)").arg(i));
    }
    // RichTextBox3(0) holds the notice at first and the generated code after button 1.
    QPlainTextEdit *codeBox() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox3(0)")); }

    // Looked up from the window in init and never deleted by this class.
    ModulePage *page = nullptr;
};

LANQI_WIDGET_TEST_MAIN(Top9Test)

#include "top9_test.moc"
