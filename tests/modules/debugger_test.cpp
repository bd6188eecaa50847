// 淘宝代码调试: find with its kept position, replace through the clipboard,
// replace all, the colour query and pick, the preview, and code files in
// either encoding, too large or not text at all.
#include "app/catalogue.h"
#include "app/mainwindow.h"
#include "core/textcodec.h"
#include "framework/codebox.h"
#include "framework/previewwindow.h"
#include "modules/other/codedebugger.h"
#include "modules/other/otherkeys.h"
#include "support/files.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

using namespace lanqi;

namespace { } // namespace

class DebuggerTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        openWindow();
        // Tab 11 of SSTab1 holds the debugger, whose page is taken from the catalogue by name.
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(11);
        debugger = qobject_cast<CodeDebugger *>(window->catalogue()->widgetPage(QStringLiteral("debugger")));
        QVERIFY(debugger);
    }
    void cleanup() { closeWindow(); }

    void startsWithTheNoteAndAnIdleGrabButton()
    {
        // The code box starts with the usage note, which ends with the UserGroup setting's text.
        const QString note = code()->toPlainText();
        QVERIFY(note.startsWith(QStringLiteral("使用方法：\n\n方法一：抓取代码，然后搜索 自定义内容区")));
        QVERIFY(note.contains(QStringLiteral("\n\n技巧：利用查找功能进行快速替换！\n\n")));
        QVERIFY(note.endsWith(Settings::text(keys::UserGroup)));
        // Box 4 holds the find text and box 7 the colour query.
        QCOMPARE(box(4)->text(), QStringLiteral("自定义内容区"));
        QCOMPARE(box(7)->text(), QStringLiteral("#ff0000"));
        QCOMPARE(debugger->sampleColour(), QColor(255, 0, 0));
        // The grab button (5) becomes visible but stays disabled.
        QTRY_VERIFY(button(5)->isVisible());
        QVERIFY(!button(5)->isEnabled());
        QCOMPARE(debugger->findPosition(), 1);
    }

    void find_goesOnFromItsPositionAndWraps()
    {
        code()->setPlainText(QStringLiteral("xabxab"));
        box(4)->setText(QStringLiteral("ab"));
        // Expected 0-based selection starts, with −1 marking the click that runs off the end.
        const QList<int> starts = {1, 4, -1, 1};
        // For this two-character text, a hit at 0-based s sets the position to s + 2, and the next
        // search begins at 0-based position − 1. So 1 finds 1, 3 finds 4, and 6 finds nothing and
        // resets to 1.
        for (int start : starts) {
            dialogs->clear();
            button(1)->click();
            if (start < 0) {
                QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("已查找到最后，继续将从新查询")});
                QCOMPARE(dialogs->shown.last().title, QString()); // the program title
                QCOMPARE(debugger->findPosition(), 1);
                continue;
            }
            QVERIFY(dialogs->messages().isEmpty());
            QCOMPARE(code()->textCursor().selectionStart(), start);
            QCOMPARE(code()->textCursor().selectedText(), QStringLiteral("ab"));
            QCOMPARE(debugger->findPosition(), start + 2);
        }
        // Editing the code keeps the position: the next search starts at 3.
        code()->setPlainText(QStringLiteral("abab"));
        button(1)->click();
        QCOMPARE(code()->textCursor().selectionStart(), 2);
    }

    void replace_putsTheReplacementOverTheSelection()
    {
        code()->setPlainText(QStringLiteral("xabxab"));
        box(4)->setText(QStringLiteral("ab"));
        box(5)->setText(QStringLiteral("新"));
        // The selection need not be the find text: it is replaced all the same.
        QTextCursor cursor = code()->textCursor();
        // Selects only the first character, x.
        cursor.setPosition(0);
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        code()->setTextCursor(cursor);
        button(2)->click();
        QCOMPARE(code()->toPlainText(), QStringLiteral("新abxab"));
        // The replacement goes through the clipboard, which still holds it afterwards.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("新"));
        QVERIFY(dialogs->messages().isEmpty());

        // With find text that is absent, button 2 shows the end message and leaves the code as it
        // was.
        box(4)->setText(QStringLiteral("zz"));
        button(2)->click();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("已替换到最后，按确定从新查找！")});
        QCOMPARE(code()->toPlainText(), QStringLiteral("新abxab"));
    }

    void replaceAll_replacesEachOccurrenceOnce()
    {
        // Each original a is replaced once, giving six, so the inserted text is never searched
        // again.
        code()->setPlainText(QStringLiteral("aaa"));
        box(4)->setText(QStringLiteral("a"));
        box(5)->setText(QStringLiteral("aa"));
        button(3)->click();
        QCOMPARE(code()->toPlainText(), QStringLiteral("aaaaaa"));
        // The expected text keeps its trailing space.
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("全部替换完成！ "));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示"));

        box(4)->setText(QStringLiteral("b"));
        button(3)->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("要替换的关键词不存在！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示"));
        QCOMPARE(code()->toPlainText(), QStringLiteral("aaaaaa"));
    }

    void colourQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("green in lower case") << QStringLiteral("#00ff00") << QColor(0, 255, 0);
        // Text that is not hexadecimal gives black.
        QTest::newRow("not hexadecimal") << QStringLiteral("zz") << QColor(0, 0, 0);
        // Short texts fill all three parts: FFF gives 255 in each, and f0 gives 240 in each.
        QTest::newRow("three digits reuse") << QStringLiteral("FFF") << QColor(255, 255, 255);
        QTest::newRow("two digits overlap") << QStringLiteral("f0") << QColor(240, 240, 240);
        // Surrounding blanks and the # are ignored.
        QTest::newRow("blanks and marks") << QStringLiteral(" #1A2B3C ") << QColor(0x1A, 0x2B, 0x3C);
        // Only the part that is not hexadecimal becomes 0.
        QTest::newRow("one bad part") << QStringLiteral("12zz56") << QColor(0x12, 0, 0x56);
    }
    void colourQuery()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        box(7)->setText(text);
        QCOMPARE(debugger->sampleColour(), colour);
        // The sample box RichTextBox1(8) shows the colour through its style sheet.
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("RichTextBox1(8)"))->styleSheet().contains(colour.name()));
    }

    void colourPick_copiesTheCode()
    {
        // nullopt stands for a cancelled colour dialog: box 6 keeps 颜色代码 and no message appears.
        dialogs->colours.push_back(std::nullopt);
        button(4)->click();
        QCOMPARE(box(6)->text(), QStringLiteral("颜色代码"));
        QVERIFY(dialogs->messages().isEmpty());

        // The value 255 comes out as #FF0000, with red taken from the lowest byte.
        dialogs->colours.push_back(255);
        button(4)->click();
        QCOMPARE(box(6)->text(), QStringLiteral("#FF0000"));
        QCOMPARE(box(7)->text(), QStringLiteral("#FF0000"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#FF0000"));
        QCOMPARE(debugger->sampleColour(), QColor(255, 0, 0));
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("颜色代码已自动复制！")});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
    }

    void preview_putsTheCodeIntoTheShopPage()
    {
        code()->setPlainText(QStringLiteral("<div class=\"mine\">调试</div>"));
        // Button 0 writes the code into yl.htm, a shop page carrying g_config, and shows it in the
        // Form3 preview.
        button(0)->click();
        QFile f(sandbox->workFile(QStringLiteral("yl.htm")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = decodeGb18030(f.readAll());
        QVERIFY(page.contains(QStringLiteral("g_config")));
        QVERIFY(page.contains(QStringLiteral("<div class=\"mine\">调试</div>")));
        QVERIFY(!page.contains(QStringLiteral("你好")));
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3)->isVisible());
        QVERIFY(window->cleanupTimer()->isActive());
        QVERIFY(dialogs->messages().isEmpty());
    }

    void loadFile_readsEitherEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The text has CRLF line ends, and every encoding must load as the same text with LF.
        const QString text = QStringLiteral("<div>自定义内容区 岫云斋</div>\r\n<p>第二行</p>");
        QTest::newRow("UTF-8") << text.toUtf8();
        // The byte-order mark does not appear in the box.
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("GBK") << encodeGb18030(text);
    }
    void loadFile_readsEitherEncoding()
    {
        QFETCH(QByteArray, bytes);
        const QString path = sandbox->path(QStringLiteral("code.tsc"));
        QVERIFY(lanqi::test::writeBytes(path, bytes));
        dialogs->files.push_back(path);
        button(6)->click();
        QCOMPARE(code()->toPlainText(), QStringLiteral("<div>自定义内容区 岫云斋</div>\n<p>第二行</p>"));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("打开文件"));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("路径"))->text(), path);
        QCOMPARE(dialogs->mainWindowEnabledDuringDialog, QList<bool>{false});
        QVERIFY(window->isEnabled());
    }

    void loadFile_refusesAHugeFileAndShowsBinaryReplaced()
    {
        const QString before = code()->toPlainText();
        const QString huge = sandbox->path(QStringLiteral("huge.txt"));
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize makes the 50 MB file without writing its contents.
            QVERIFY(f.resize(50 * 1024 * 1024));
        }
        dialogs->files.push_back(huge);
        button(6)->click();
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().contains(QStringLiteral("文件过大")));
        QCOMPARE(code()->toPlainText(), before);
        QVERIFY(window->isEnabled());

        // Bytes that are no text: NULs and other control bytes show as
        // replacement characters; a stray byte makes the rest GB18030.
        QByteArray binary("PK\x03\x04\x00\x00\xff\xfe<a>", 11);
        const QString path = sandbox->path(QStringLiteral("binary.txt"));
        QVERIFY(lanqi::test::writeBytes(path, binary));
        dialogs->files.push_back(path);
        button(6)->click();
        const QString shown = code()->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("PK\uFFFD\uFFFD\uFFFD\uFFFD")));
        QVERIFY(shown.endsWith(QStringLiteral("<a>")));
        QVERIFY(!shown.contains(QChar(0)));
        // The load leaves the wrap mode at WidgetWidth.
        QCOMPARE(code()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // A long line never holds up the window. One line of a megabyte is
    // refused at once and changes nothing; lines up to the limit show
    // unwrapped, and a file loaded after them comes in quickly (the wrap mode
    // was switched with the long lines still in the box: a minute's freeze).
    void loadFile_longLinesNeverHoldUpTheWindow()
    {
        const QString path = sandbox->path(QStringLiteral("long.txt"));
        const QString before = code()->toPlainText();
        // MaxFileBytes NULs form a single line far past the line limit, and it must be refused
        // within 2 s scaled by LANQI_TIME_FACTOR.
        QVERIFY(lanqi::test::writeBytes(path, QByteArray(CodeDebugger::MaxFileBytes, '\0')));
        QElapsedTimer clock;
        clock.start();
        dialogs->files.push_back(path);
        button(6)->click();
        // repaint pulls the painting into the timed span.
        code()->repaint();
        QVERIFY2(clock.elapsed() < 2000 * LANQI_TIME_FACTOR, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dialogs->messages(),
                 QStringList{QStringLiteral("文件第 1 行超过 20000 个字符，编辑框显示这么长的一行会让程序停顿很久，"
                                            "无法载入！请先在文本编辑器里把它分成几行。")});
        QCOMPARE(code()->toPlainText(), before);

        // As many lines at the limit as the largest file holds, then a small file.
        QByteArray lines;
        // Each line is LineLimit a's plus CRLF, added only while the total stays within
        // MaxFileBytes.
        while (lines.size() + CodeBox::LineLimit + 2 <= CodeDebugger::MaxFileBytes)
            lines += QByteArray(CodeBox::LineLimit, 'a') + "\r\n";
        QVERIFY(lanqi::test::writeBytes(path, lines));
        const QString small = sandbox->path(QStringLiteral("small.txt"));
        QVERIFY(lanqi::test::writeBytes(small, "<p>short</p>"));
        // Each load must finish within 5 s. The small file after the long lines is where a slow
        // wrap-mode switch would show.
        for (const QString &file : {path, small}) {
            clock.restart();
            dialogs->files.push_back(file);
            button(6)->click();
            code()->repaint();
            QVERIFY2(clock.elapsed() < 5000 * LANQI_TIME_FACTOR, qPrintable(QString::number(clock.elapsed())));
        }
        QCOMPARE(code()->toPlainText(), QStringLiteral("<p>short</p>"));
        QCOMPARE(code()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // Only the huge line's refusal produced a message.
        QCOMPARE(dialogs->messages().size(), 1);
    }

    // What a paste, one replacement or a replace-all would leave in a line
    // counts: over the limit nothing changes and a message says why; a line
    // too long to wrap quickly turns wrapping off first.
    void pasteAndReplace_keepLinesWithinTheLimit()
    {
        const qsizetype half = CodeBox::LineLimit / 2;
        // The line is 100 short of the limit, and the paste goes in at half − 100.
        const QString line(CodeBox::LineLimit - 100, u'a');
        struct Case {
            QString paste;
            bool taken;
        };
        // clang-format off
        const QList<Case> cases = {
            {QString(100, u'b'), true},
            {QString(101, u'b'), false},
            {QStringLiteral("\n") + QString(half, u'b'), true},
            {QStringLiteral("\n") + QString(half + 1, u'b'), false},
            {QString(half, u'b') + QStringLiteral("\n") + QString(half, u'c'), true},
        };
        // clang-format on
        for (const auto &c : cases) {
            // With 100 b the line is exactly LineLimit, while 101 goes one over. After a newline,
            // the second line is half + (LineLimit − half) = LineLimit, and half + 1 goes one
            // over. In the last case the lines are (half − 100) + half and half + (LineLimit −
            // half), both within the limit.
            code()->setPlainText(line);
            QTextCursor cursor = code()->textCursor();
            cursor.setPosition(int(half - 100));
            code()->setTextCursor(cursor);
            dialogs->clear();
            QApplication::clipboard()->setText(c.paste);
            code()->paste();
            // A paste counts as taken when the text changed; a refused paste shows exactly one
            // message.
            QCOMPARE(code()->toPlainText() != line, c.taken);
            QCOMPARE(dialogs->messages().size(), c.taken ? 0 : 1);
            if (!c.taken)
                QVERIFY(dialogs->messages().first().startsWith(QStringLiteral("粘贴的代码中有一行超过 20000 个字符")));
        }

        code()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        code()->setPlainText(QStringLiteral("<p>x</p>"));
        // A pasted line longer than WrapLimit switches wrapping off.
        QApplication::clipboard()->setText(QString(CodeBox::WrapLimit + 1, u'y'));
        code()->paste();
        QCOMPARE(code()->lineWrapMode(), QPlainTextEdit::NoWrap);

        // Each y becomes six: a line of 24,006 characters.
        const QString text = code()->toPlainText();
        box(4)->setText(QStringLiteral("y"));
        box(5)->setText(QStringLiteral("yyyyyy"));
        dialogs->clear();
        // Six per y pushes the line past the limit, so nothing is replaced.
        button(3)->click();
        QCOMPARE(code()->toPlainText(), text);
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().endsWith(QStringLiteral("没有替换。")));
        box(5)->setText(QStringLiteral("yyyy"));
        dialogs->clear();
        // Four per y keeps the line within the limit, so the replace-all runs.
        button(3)->click();
        QCOMPARE(code()->toPlainText().count(u'y'), 4 * (CodeBox::WrapLimit + 1));
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("全部替换完成！ ")});
    }

private:
    // The code box is RichTextBox1(0) and the fields are RichTextBox1(i).
    QPlainTextEdit *code() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox1(0)")); }
    QLineEdit *box(int i) const { return window->findChild<QLineEdit *>(QStringLiteral("RichTextBox1(%1)").arg(i)); }
    // Buttons are Command13(i): 0 previews, 1 finds, 2 replaces, 3 replaces all, 4 picks a colour,
    // 5 grabs and 6 loads a file.
    QPushButton *button(int i) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command13(%1)").arg(i));
    }

    // Set in init from the catalogue.
    CodeDebugger *debugger = nullptr;
};

LANQI_WIDGET_TEST_MAIN(DebuggerTest)

#include "debugger_test.moc"
