// The shared pieces of every module page: the real file dialogs, the colour
// pair and the page builder's import and export road.
#include "core/colour.h"
#include "core/datafile.h"
#include "core/textcodec.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/systembrowser.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/testmain.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace lanqi;

// No fixture is kept between test functions. Each one creates its own Sandbox, ScriptedDialogs or
// recorder locally, and these are released when the function returns.
class FrameworkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveDialog_addsTheFiltersExtensionToABareName()
    {
        QTemporaryDir dir;
        QString title;
        QStringList filters;
        // saveDataFile blocks in the dialog's own event loop. The zero-delay timer runs once that
        // loop has started, finds the modal dialog, and answers it.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A failing QVERIFY here returns only from the lambda. The dialog is then left open
            // and saveDataFile does not return.
            QVERIFY(dialog);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->setDirectory(dir.path());
            // The name is given without an extension, so the result must gain ".clc" from the
            // single filter.
            dialog->selectFile(QStringLiteral("我的数据"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString chosen = saveDataFile(QStringLiteral("保存文件"));
        QCOMPARE(title, QStringLiteral("保存文件"));
        QCOMPARE(filters, QStringList{QStringLiteral("CLC文件 (*.clc)")});
        // Separators are converted so the comparison with QTemporaryDir's forward-slash path also
        // holds on Windows.
        QCOMPARE(QDir::fromNativeSeparators(chosen), dir.filePath(QStringLiteral("我的数据.clc")));
    }

    void dialogFilters_areTheFixedOnes()
    {
        // Each filter becomes "description|pattern", and the filters are joined with ';', so order
        // and count are both checked.
        auto names = [](const QList<FileFilter> &list) {
            QStringList out;
            for (const auto &f : list)
                out << f.description + u'|' + f.pattern;
            return out.join(u';');
        };
        QCOMPARE(names(textFileFilters()), QStringLiteral("TSC文件|*.tsc;TXT文件|*.txt"));
        QCOMPARE(names(pictureFilters()), QStringLiteral("JPG图片|*.jpg;GIF图片|*.gif;PNG图片|*.png;BMP文件|*.bmp"));
        QCOMPARE(names(jpegFilters()), QStringLiteral("JPG图片|*.jpg"));
    }

    void colourPair_followsTheDecimalBoxAndIgnoresWhatIsNoColour()
    {
        test::ScriptedDialogs dialogs;
        // A module with a single colour field is built by hand. The page then holds only the
        // decimal box, the #RRGGBB box and the swatch for that field.
        Module m;
        m.id = QStringLiteral("pair");
        Field colour;
        colour.name = QStringLiteral("Dec");
        colour.hexName = QStringLiteral("Hex");
        colour.swatchName = QStringLiteral("Swatch");
        colour.kind = FieldKind::Colour;
        colour.defaultText = QStringLiteral("0");
        m.fields << colour;
        ModulePage page(m);
        auto *decimal = page.findChild<QLineEdit *>(QStringLiteral("Dec"));
        auto *hex = page.findChild<QLineEdit *>(QStringLiteral("Hex"));
        auto *swatch = page.findChild<Swatch *>(QStringLiteral("Swatch"));
        QVERIFY(decimal && hex && swatch);

        // ScriptedDialogs hands out one queued colour per chooser. nullopt stands for the user
        // cancelling it.
        dialogs.colours.push_back(std::nullopt); // cancelled chooser: nothing changes
        Q_EMIT swatch->clicked();
        QCOMPARE(decimal->text(), QStringLiteral("0"));
        QCOMPARE(hex->text(), QStringLiteral("#000000"));

        // 16777215 is 0xFFFFFF, so the hex box shows #FFFFFF and the swatch shows
        // rgb(255,255,255).
        dialogs.colours.push_back(16777215);
        Q_EMIT swatch->clicked();
        QCOMPARE(decimal->text(), QStringLiteral("16777215"));
        QCOMPARE(hex->text(), QStringLiteral("#FFFFFF"));
        QVERIFY(swatch->styleSheet().contains(QStringLiteral("rgb(255,255,255)")));

        // Choosing the number the box already holds still brings the #RRGGBB
        // box along when the two disagreed.
        hex->setText(QStringLiteral("#000000"));
        // The decimal box already holds 16777215, but the hex box was set to #000000 by hand.
        // Choosing the same number must still bring the hex box back to #FFFFFF.
        dialogs.colours.push_back(16777215);
        Q_EMIT swatch->clicked();
        QCOMPARE(hex->text(), QStringLiteral("#FFFFFF"));

        // 255 is 0x0000FF with red in the lowest byte. It shows as #FF0000, so the #RRGGBB box
        // reverses the byte order of the decimal value.
        decimal->setText(QStringLiteral("255"));
        QCOMPARE(hex->text(), QStringLiteral("#FF0000"));
        // A hand-edited value that is no colour keeps the last usable one.
        for (const char *bad : {"abc", "12.5", "-3", "99999999"}) {
            decimal->setText(QString::fromLatin1(bad));
            QCOMPARE(hex->text(), QStringLiteral("#FF0000"));
        }
        QVERIFY(swatch->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
    }

    void digitBox_letsOnlyDigitsIn()
    {
        // The width box of the carousel module is used because it is a digits-only box limited in
        // length.
        ModulePage page(*findModule(QStringLiteral("carousel")));
        auto *width = page.findChild<QLineEdit *>(QStringLiteral("全屏轮播宽"));
        QVERIFY(width);
        width->clear();
        QTest::keyClicks(width, QStringLiteral("12a3"));
        QCOMPARE(width->text(), QStringLiteral("123"));
        QApplication::clipboard()->setText(QStringLiteral("x4"));
        width->paste(); // pasted text with a letter in it does not get in
        QCOMPARE(width->text(), QStringLiteral("123"));
        // Committed input-method text is filtered like typed keys, so a Chinese character cannot
        // get in either.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中"));
        QApplication::sendEvent(width, &commit);
        QCOMPARE(width->text(), QStringLiteral("123"));
        QTest::keyClicks(width, QStringLiteral("45"));
        // "123" plus "45" stops at "1234" because the box accepts four characters at most.
        QCOMPARE(width->text(), QStringLiteral("1234")); // four characters at most
    }

    void previewLinkForANewWindow_opensInTheSystemBrowser()
    {
        test::Sandbox sandbox;
        // Every URL handed to the system browser is collected in opened instead of being launched.
        test::UrlRecorder recorder;
        const QList<QUrl> &opened = recorder.opened;
        // A link that fills the page, so a click anywhere follows it.
        const QString page
            = QStringLiteral("<html><body style='margin:0'><a href='http://127.0.0.1:9/item.htm' target='_blank' "
                             "style='display:block;width:100%;height:400px'>宝贝</a></body></html>");
        PreviewWindow *w = previewWindow(PreviewWindowKind::Form7);
        // The spy is attached before showPreview, so a load that finishes at once is not missed.
        QSignalSpy loaded(w->browser(), &QWebEngineView::loadFinished);
        QVERIFY(showPreview(page, PreviewWindowKind::Form7));
        QVERIFY(loaded.wait(60000));
        // Form7 takes the border off every page it shows.
        QTRY_COMPARE(test::evaluate(w->browser(), QStringLiteral("document.body.style.borderWidth")).toString(),
                     QStringLiteral("0px"));
        // The view's focus proxy is the widget that receives input. It appears only after the page
        // is shown, so the test waits for it before clicking there.
        QTRY_VERIFY(w->browser()->focusProxy());
        QWidget *surface = w->browser()->focusProxy();
        // The point (50,50) lies inside the block link, which covers the full width and 400 px of
        // height.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/item.htm"))}, 30000);
        closePreviewWindows();
    }

    // The offscreen platform has no browser to start: an address with no
    // handler of the test's fails as on a machine without one.
    void systemBrowser_thatCannotOpenAnAddressOffersToCopyIt_data()
    {
        // The rows cover an address that opened, two addresses that both failed, one failure out
        // of two, and an empty address.
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("failed"); // named in the dialog
        QTest::addColumn<QString>("kind");       // of the dialog; empty: none
        QTest::addColumn<bool>("yes");           // the answer to the question
        QTest::addColumn<QString>("clipboard");  // afterwards
        const QString shop = QStringLiteral("https://shop.example/");
        const QString help = QStringLiteral("https://help.example/search?q=%E5%B0%BA%E7%A0%81");
        const QString handled = QStringLiteral("http://127.0.0.1:9/opened");
        // The help address is given percent-encoded. QUrl::toString shows the keyword decoded, and
        // that readable form is expected in the dialog and on the clipboard.
        const QString helpShown = QUrl(help).toString(); // the keyword readable, as a user would type it
        // clang-format off
        QTest::newRow("opened") << QStringList{handled} << QStringList() << QString() << false << QStringLiteral("before");
        QTest::newRow("two failed, copied") << QStringList{shop, help} << QStringList{shop, helpShown} << QStringLiteral("question") << true << shop + u'\n' + helpShown;
        QTest::newRow("one of two failed, not copied") << QStringList{handled, shop} << QStringList{shop} << QStringLiteral("question") << false << QStringLiteral("before");
        QTest::newRow("empty address: told, nothing to copy") << QStringList{QString()} << QStringList{QStringLiteral("（空网址）")} << QStringLiteral("message") << false << QStringLiteral("before");
        // clang-format on
    }
    void systemBrowser_thatCannotOpenAnAddressOffersToCopyIt()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, failed);
        QFETCH(QString, kind);
        QFETCH(bool, yes);
        QFETCH(QString, clipboard);
        test::ScriptedDialogs dialogs;
        // The answer is queued even for rows that ask nothing; it is then simply never taken.
        dialogs.answers.push_back(yes);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QList<QUrl> urls;
        for (const auto &a : addresses)
            urls << QUrl(a);
        {
            const test::UrlRecorder recorder({QStringLiteral("http")});
            // The call returns true only when no address failed.
            QCOMPARE(openInSystemBrowser(urls), failed.isEmpty());
        }

        QCOMPARE(dialogs.shown.size(), kind.isEmpty() ? 0 : 1);
        if (!kind.isEmpty()) {
            QCOMPARE(dialogs.shown.first().kind, kind);
            QCOMPARE(dialogs.shown.first().title, QStringLiteral("温馨提示！"));
            const QString text = dialogs.shown.first().text;
            // The message must start with the fixed lead line followed by each failed address on
            // its own line, in the order given.
            QVERIFY2(
                text.startsWith(QStringLiteral("无法打开系统的浏览器，下面的网址没有打开：\n") + failed.join(u'\n')),
                qPrintable(text));
        }
        // Answering yes puts the failed addresses on the clipboard, one per line. Every other case
        // leaves the "before" text in place.
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void hugeFile_isRefusedNotWrappedRoundToTheModulesCount()
    {
        // 65536 + 34 lines would count as 34 in a 16-bit counter and pass for a
        // 3图切换 file.
        test::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("huge.clc"));
        // 65536 + 34 = 65570 lines, each one "x".
        QVERIFY(writeDataFile(file, QStringList(65536 + 34, QStringLiteral("x"))));
        const Module &m = *findModule(QStringLiteral("switch3"));
        Values values = defaultValues(m);
        const Values before = values;
        QCOMPARE(test::importInto(m, values, file), ImportStatus::Refused);
        // A refused import must leave every value exactly as it was.
        QCOMPARE(values, before);
    }

    void lineBreakInAField_isNamedAndJoinedOrExportIsLeft()
    {
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        ModulePage page(*findModule(QStringLiteral("groupbuy")));
        // RichTextBox9(2) is the box the dialog calls "宝贝标题", and the line break is placed in it.
        auto *title = page.findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox9(2)"));
        QVERIFY(title);
        title->setPlainText(QStringLiteral("第一行\n第二行"));
        const QString file = sandbox.path(QStringLiteral("g.clc"));

        // Answering "否" to the line-break question means action 3 writes no file.
        dialogs.answers.push_back(false); // "否": back to the form, nothing written
        page.runAction(3);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().kind, QStringLiteral("question"));
        QVERIFY2(dialogs.shown.first().text.startsWith(QStringLiteral("“宝贝标题”中有换行")),
                 qPrintable(dialogs.shown.first().text));
        QVERIFY(!QFile::exists(file));

        // Answering "是" lets action 3 write the file, with the break turned into a blank. The
        // written file counts 8 lines.
        dialogs.answers.push_back(true); // "是": the break becomes a blank
        dialogs.files.push_back(file);
        page.runAction(3);
        QCOMPARE(CountLines(file), 8);
        dialogs.files.push_back(file);
        // After action 4 on the same file, the title box holds the two lines joined by a blank.
        page.runAction(4);
        QCOMPARE(title->toPlainText(), QStringLiteral("第一行 第二行"));
    }

    void unwritableWorkFolder_isReportedByPreview()
    {
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        // /dev/null is not a directory, so nothing can be created under it. Every preview must
        // then fail to write its file.
        WorkFolder::setOverride(QStringLiteral("/dev/null/work")); // no one can write there
        for (const char *id : {"switch3", "carousel"}) {
            ModulePage page(*findModule(QString::fromLatin1(id)));
            dialogs.clear();
            page.preview();
            // Each module page reports the failure in exactly one message.
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY2(dialogs.messages().first().startsWith(QStringLiteral("无法写入预览文件：")), id);
        }
        // The preview windows opened along the way are closed, so none stays open for later tests.
        closePreviewWindows();
    }

    void exportThenImport_restoresFieldsAndUnlocksTheWindow()
    {
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        const Module *m = findModule(QStringLiteral("switch3"));
        QVERIFY(m);
        ModulePage page(*m);
        // The emoji lies outside the Basic Multilingual Plane, so the export and import round trip
        // must keep surrogate pairs intact.
        page.setText(QStringLiteral("Text14(0)"), QStringLiteral("图🎉1"));
        // The colour box gets 255. After import its companion Text14(33) must read #FF0000 again,
        // showing that the import also refreshed the paired box.
        page.setText(QStringLiteral("Text14(32)"), QStringLiteral("255"));
        const Values before = page.values();

        const QString file = sandbox.path(QStringLiteral("s.clc"));
        dialogs.files.push_back(file);
        page.runAction(4); // export
        page.setText(QStringLiteral("Text14(0)"), QStringLiteral("x"));
        page.setText(QStringLiteral("Text14(32)"), QStringLiteral("0"));
        dialogs.files.push_back(file);
        page.runAction(3); // import
        QCOMPARE(page.values(), before);
        QCOMPARE(page.text(QStringLiteral("Text14(33)")), QStringLiteral("#FF0000"));

        // Cancelled dialogs change nothing and show nothing.
        page.runAction(3);
        page.runAction(4);
        QCOMPARE(page.values(), before);
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A data file an editor saved in UTF-8 is offered to be read so; the
    // program's own GB18030 files are read without a question.
    void import_ofAUtf8FileAsksHowToReadIt_data()
    {
        // Each row gives an optional byte-order mark put before the UTF-8 text, and the answer to
        // the question about reading it as UTF-8.
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("yes");
        QTest::newRow("UTF-8, read so") << QByteArray() << true;
        QTest::newRow("UTF-8 with a byte-order mark, read so") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("UTF-8, read as GB18030") << QByteArray() << false;
    }
    void import_ofAUtf8FileAsksHowToReadIt()
    {
        QFETCH(QByteArray, mark);
        QFETCH(bool, yes);
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        const Module &m = *findModule(QStringLiteral("switch3"));
        ModulePage page(m);
        page.setText(QStringLiteral("Text14(0)"), QStringLiteral("春装新款"));
        const QString own = sandbox.path(QStringLiteral("own.clc"));
        dialogs.files.push_back(own);
        page.runAction(4); // export
        const Values before = page.values();
        const QString utf8 = sandbox.path(QStringLiteral("utf8.clc"));
        // The UTF-8 file is the program's own GB18030 export decoded and encoded again as UTF-8,
        // with the row's mark in front. Only the encoding differs from own.clc.
        QVERIFY(lanqi::test::writeBytes(utf8, mark + decodeGb18030(lanqi::test::readBytes(own)).toUtf8()));

        page.setText(QStringLiteral("Text14(0)"), QStringLiteral("x"));
        dialogs.files.push_back(own);
        // The dialogs are cleared so the question count below sees only the imports that follow.
        dialogs.clear();
        page.runAction(3);
        QCOMPARE(page.values(), before);
        const auto questions = [&dialogs] {
            QList<test::ScriptedDialogs::Shown> asked;
            for (const auto &s : dialogs.shown)
                if (s.kind == QStringLiteral("question"))
                    asked << s;
            return asked;
        };
        // The program's own file is imported with no question asked.
        QVERIFY(questions().isEmpty());

        page.setText(QStringLiteral("Text14(0)"), QStringLiteral("x"));
        dialogs.files.push_back(utf8);
        dialogs.answers.push_back(yes);
        page.runAction(3);
        QCOMPARE(questions().size(), 1);
        QCOMPARE(questions().first().text, QStringLiteral("这个文件是 UTF-8 编码的，按 UTF-8 读取吗？"));
        // Answering yes must restore the values exactly. Answering no reads the UTF-8 bytes as
        // GB18030, which cannot give back "春装新款".
        if (yes)
            QCOMPARE(page.values(), before);
        else
            QVERIFY(page.text(QStringLiteral("Text14(0)")) != QStringLiteral("春装新款"));
    }

    void longValues_comeBackWholeOnExport()
    {
        // Far past the 32767 characters a single-line box takes by default.
        test::Sandbox sandbox;
        test::ScriptedDialogs dialogs;
        const Module &m = *findModule(QStringLiteral("switch3"));
        ModulePage page(m);
        QVERIFY(page.findChild<QLineEdit *>(QStringLiteral("Text14(0)")));
        const QString file = sandbox.path(QStringLiteral("long.clc"));
        QStringList lines = exportLines(m, defaultValues(m));
        // The first line is padded with '长' to 2,000,000 characters.
        lines[0] = QStringLiteral("https://shop.example/").leftJustified(2'000'000, u'长');
        // The line is 40,000 nines, which is no colour. It must come back unchanged instead of
        // being replaced or cut.
        lines[32] = QString(40'000, u'9'); // a colour box: no colour, kept as read
        QVERIFY(writeDataFile(file, lines));
        dialogs.files.push_back(file);
        page.runAction(3); // import
        const QString again = sandbox.path(QStringLiteral("again.clc"));
        dialogs.files.push_back(again);
        page.runAction(4); // export
        QVERIFY(dialogs.messages().isEmpty());
        // The second file must match the written lines in every line, showing that nothing was cut
        // on import or export.
        QCOMPARE(readDataFile(again).value(), lines);
    }

    void runawaySubstitution_stopsWithAMessage()
    {
        // Each field holds twenty copies of the next step's placeholder: every
        // step would make the code twenty times longer.
        test::ScriptedDialogs dialogs;
        const Module &m = *findModule(QStringLiteral("groupbuy"));
        ModulePage page(m);
        // Each step's field holds 20 copies of the next step's search text, so every step
        // multiplies the code length by twenty.
        for (qsizetype i = 0; i + 1 < m.steps.size(); ++i)
            page.setText(m.steps.at(i).field, m.steps.at(i + 1).search.repeated(20));
        page.runAction(1); // generate
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("温馨提示！"));
        QVERIFY(dialogs.shown.first().text.startsWith(QStringLiteral("生成的代码过大")));
        // After the refusal the code box keeps its initial text, and the copy button stays
        // disabled.
        QCOMPARE(page.text(m.codeBox), m.codeBoxInitial);
        QVERIFY(!page.button(2)->isEnabled()); // copy stays off
    }
};

LANQI_WIDGET_TEST_MAIN(FrameworkTest)

#include "framework_test.moc"
