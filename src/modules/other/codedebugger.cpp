/*
 * Hosts a page for editing hand-written decoration code, with find and replace, a colour lookup
 * swatch, a colour picker, file loading and a preview. Every action reads the code through
 * codeText(), so search positions match editor positions. Edits go through CodeBox::setCode or
 * insertCode, which can refuse a line longer than CodeBox::LineLimit; each refusal is reported
 * through refuseLongLine. In the program window the code is also kept as a draft: the constructor
 * sets it up last, the destructor flushes it, and the draft note can undo a restored draft.
 */
#include "modules/other/codedebugger.h"

#include "core/colour.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "framework/codebox.h"
#include "framework/dialogs.h"
#include "framework/draftkeeper.h"
#include "framework/pages.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "modules/other/otherkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lanqi {

namespace {

QString box(int i) { return QStringLiteral("RichTextBox1(%1)").arg(i); }

QLineEdit *lineBox(int i, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(box(i));
    return e;
}

// Registering at static initialisation puts the page on the list with a factory that builds a
// fresh CodeDebugger each time it is asked.
const bool registered = registerPage(
    {QStringLiteral("debugger"), QStringLiteral("淘宝代码调试"), Placement{11}, [] { return new CodeDebugger; }});

} // namespace

QString CodeDebugger::usageNote()
{
    const QStringList paragraphs = {
        QStringLiteral("使用方法："),
        QStringLiteral("方法一：抓取代码，然后搜索 自定义内容区 从 自定义内容区 到 </div> 算一个自定义区 你可以删除 "
                       "自定义内容区前面所有的代码 和 </div> 后面所有的代码 然后点 预览调试结果！就能看到看效果了！"),
        QStringLiteral(
            "方法二：选择文件，文件的内容一定要为淘宝自定义代码，根据实际情况修改内容，如果需要更换颜色，"
            "不知道颜色代码可以点代码生成，就能自动生成颜色代码！如果不知道代码中的颜色代码代表什么颜色，"
            "你可以复制颜色代码到 颜色查询框 中 颜色代码一搬为 #开头  如果#FF0000 为红色  也有（250.250.250）"
            "这样开头的  你可以直接把（250.250.250）替换成 #开头  如果#FF0000 的代码！"),
        QStringLiteral("技巧：利用查找功能进行快速替换！"),
        QStringLiteral("欢迎加入岚栖淘宝装修助手用户交流群，和其他卖家一起交流装修心得：")
            + Settings::text(keys::UserGroup),
    };
    // A blank line separates each paragraph; the last one ends with the user group text read from
    // the settings.
    return paragraphs.join(QStringLiteral("\n\n"));
}

QColor CodeDebugger::queryColour(const QString &text)
{
    QString t = text;
    t.remove(u'#');
    t = t.trimmed();
    auto part = [](const QString &digits) {
        const auto v = CHex(digits);
        return v ? int(*v) : 0;
    };
    // For "#ff0000" the trimmed text is "ff0000", giving parts "ff", "00" and "00", so red is 255
    // and green and blue are 0. For "abc" the parts are "ab", "bc" and "bc".
    return QColor(part(t.left(2)), part(t.left(4).right(2)), part(t.right(2)));
}

QString CodeDebugger::displayable(const QString &text)
{
    QString out = text;
    // Only characters below 0x20 are replaced, so DEL and every printable character pass through
    // unchanged.
    for (QChar &c : out)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            c = QChar::ReplacementCharacter;
    return out;
}

CodeDebugger::CodeDebugger(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page_debugger"));
    auto *outer = new QVBoxLayout(this);
    m_note = new DraftNote(this);
    outer->addWidget(m_note);
    auto *layout = new QHBoxLayout;
    outer->addLayout(layout, 1);

    m_code = new CodeBox(this);
    // The usage note is the starting text, and keepDraft compares a stored draft against it.
    m_code->setPlainText(usageNote());
    m_code->setObjectName(box(0));
    connect(m_code, &CodeBox::longLineRefused, this,
            [this] { refuseLongLine(QStringLiteral("粘贴的代码中有一行"), QStringLiteral("没有粘贴。")); });
    layout->addWidget(m_code, 1);

    auto *side = new QGridLayout;
    layout->addLayout(side);
    QPushButton *buttons[7];
    const QStringList captions
        = {QStringLiteral("预览调试结果"), QStringLiteral("查找"),     QStringLiteral("替换"),
           QStringLiteral("全部替换"),     QStringLiteral("颜色生成"), QStringLiteral("抓取代码"),
           QStringLiteral("选择文件")};
    for (int i = 0; i < 7; ++i) {
        buttons[i] = new QPushButton(captions.at(i), this);
        buttons[i]->setObjectName(QStringLiteral("Command13(%1)").arg(i));
    }
    // The grab button has nothing behind it: shown, never enabled.
    buttons[5]->setEnabled(false);
    connect(buttons[0], &QPushButton::clicked, this, &CodeDebugger::preview);
    connect(buttons[1], &QPushButton::clicked, this, &CodeDebugger::findNext);
    connect(buttons[2], &QPushButton::clicked, this, &CodeDebugger::replaceSelection);
    connect(buttons[3], &QPushButton::clicked, this, &CodeDebugger::replaceAll);
    connect(buttons[4], &QPushButton::clicked, this, &CodeDebugger::pickColour);
    connect(buttons[6], &QPushButton::clicked, this, &CodeDebugger::loadFile);

    m_find = lineBox(4, QStringLiteral("自定义内容区"), this);
    m_replacement = lineBox(5, QStringLiteral("岚栖淘宝装修助手"), this);
    m_colourCode = lineBox(6, QStringLiteral("颜色代码"), this);
    m_query = lineBox(7, QStringLiteral("#ff0000"), this);
    m_sample = new QLabel(this);
    m_sample->setObjectName(box(8));
    m_sample->setFixedSize(60, 22);
    QLineEdit *address = lineBox(9, QStringLiteral("https://shop58214093.taobao.com/"), this);
    connect(m_query, &QLineEdit::textChanged, this, &CodeDebugger::showSample);
    // textChanged does not fire for the text set at construction, so one direct call makes the
    // swatch match "#ff0000" from the start.
    showSample(m_query->text());

    // Each addWidget that takes row++ ends a grid row, so rows whose second column is also filled
    // pair two widgets before the count moves on.
    int row = 0;
    side->addWidget(buttons[6], row, 0);
    side->addWidget(buttons[0], row++, 1);
    side->addWidget(new QLabel(QStringLiteral("查找内容:")), row++, 0, 1, 2);
    side->addWidget(m_find, row++, 0, 1, 2);
    side->addWidget(new QLabel(QStringLiteral("替换为:")), row++, 0, 1, 2);
    side->addWidget(m_replacement, row++, 0, 1, 2);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(buttons[1]);
    findRow->addWidget(buttons[2]);
    findRow->addWidget(buttons[3]);
    side->addLayout(findRow, row++, 0, 1, 2);
    side->addWidget(buttons[4], row, 0);
    side->addWidget(m_colourCode, row++, 1);
    side->addWidget(new QLabel(QStringLiteral("颜色查询:")), row++, 0, 1, 2);
    side->addWidget(m_query, row, 0);
    side->addWidget(m_sample, row++, 1);
    side->addWidget(address, row, 0);
    side->addWidget(buttons[5], row++, 1);
    side->setRowStretch(row, 1);
    side->setColumnMinimumWidth(0, 150);
    // This must come last: the draft is compared with the finished code box, and its change signal
    // is only connected after that.
    keepDraft();
}

// Writes any pending draft before the code box is destroyed.
CodeDebugger::~CodeDebugger() { flushDraft(); }

void CodeDebugger::keepDraft()
{
    // This is connected before the early return, so the note's undo signal is wired even when no
    // draft is kept.
    connect(m_note, &DraftNote::undoRestore, this, &CodeDebugger::undoRestore);
    // Only the program window's debugger keeps a draft.
    if (!shell() || !draftsEnabled())
        return;
    m_draft = new DraftKeeper(
        QStringLiteral("debugger"), QStringLiteral("1"), [this] { return QStringList{codeText()}; }, this);
    connect(m_draft, &DraftKeeper::writeFailed, m_note, &DraftNote::showWriteFailed);
    const DraftRead stored = m_draft->readStored();
    // Only a readable draft with exactly one entry is restored. A readable draft of any other
    // shape is reported as damaged, and a missing one is not reported at all.
    if (stored.status == DraftStatus::Ok && stored.draft.entries.size() == 1) {
        const QString start = codeText();
        const QString text = stored.draft.entries.constFirst();
        // A draft equal to the usage note is not treated as a restore. If setCode refuses the
        // draft, the usage note stays and nothing is offered to undo.
        if (text != start && m_code->setCode(text)) {
            m_beforeDraft = start;
            m_note->showRestored();
        }
    } else if (stored.status != DraftStatus::Missing) {
        m_note->showUnread(stored.status == DraftStatus::Ok ? DraftStatus::Damaged : stored.status);
    }
    // This is connected after the restore, so putting the draft back does not count as a new
    // change.
    connect(m_code, &QPlainTextEdit::textChanged, m_draft, &DraftKeeper::changed);
}

void CodeDebugger::undoRestore()
{
    // The optional is cleared after use, so a second undo request does nothing.
    if (!m_beforeDraft)
        return;
    // One step of the box's own undo: Ctrl+Z brings the draft back.
    m_code->selectAll();
    m_code->insertCode(*m_beforeDraft);
    m_beforeDraft.reset();
}

void CodeDebugger::flushDraft()
{
    if (m_draft)
        m_draft->flush();
}

QString CodeDebugger::codeText() const
{
    // The document's own characters (a no-break space stays one), its
    // paragraphs joined by line breaks: positions match the editor's.
    QString text = m_code->document()->toRawText();
    // QTextDocument separates paragraphs with U+2029; using one '\n' per break keeps every index
    // equal to a cursor position.
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void CodeDebugger::showSample(const QString &query)
{
    m_sampleColour = queryColour(query);
    // The colour is stored for sampleColour() as well as shown; the grey border keeps a white
    // swatch visible.
    m_sample->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(m_sampleColour.name()));
}

void CodeDebugger::refuseLongLine(const QString &what, const QString &outcome)
{
    // The message is "what" plus the line limit plus "outcome", so each caller supplies only the
    // subject and the result.
    dialogs().message(QStringLiteral("%1超过 %2 个字符，编辑框显示这么长的一行会让程序停顿很久，%3")
                          .arg(what, QString::number(CodeBox::LineLimit), outcome),
                      QStringLiteral("温馨提示！"));
}

void CodeDebugger::preview()
{
    // The page with the code also goes to the shared work box when there is one.
    const QString page = pageWithCode(codeText());
    if (shell() && shell()->workBox())
        shell()->workBox()->setPlainText(page);
    // If the preview file cannot be written, the window is not raised and the cleanup timer is not
    // armed.
    if (!showPreview(page, PreviewWindowKind::Form3)) {
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入预览文件：") + previewFilePath(), lastSaveError()),
                          QStringLiteral("温馨提示！"));
        return;
    }
    // The main window comes back in front; the preview lies behind it.
    if (QWidget *main = window()) {
        main->raise();
        main->activateWindow();
    }
    if (shell())
        shell()->armCleanupTimer();
}

void CodeDebugger::findNext()
{
    const QString code = codeText();
    const QString what = m_find->text();
    // m_findPos is 1-based, so it is shifted to a 0-based index. After a match at index 10 it
    // becomes 12, and the next search starts at index 11, one past the match start. In "aaa", "aa"
    // is therefore found at 0 and then at 1.
    const qsizetype at = code.indexOf(what, m_findPos - 1);
    if (at < 0) {
        dialogs().message(QStringLiteral("已查找到最后，继续将从新查询"), QString());
        // Reset to the top, so the next press searches from the beginning.
        m_findPos = 1;
        return;
    }
    m_code->setFocus();
    QTextCursor cursor = m_code->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
    m_code->setTextCursor(cursor);
    // Stored 1-based and one past the match start; see the shift above.
    m_findPos = int(at) + 2;
}

void CodeDebugger::replaceSelection()
{
    // The check looks at the whole code, not at the current selection.
    if (!codeText().contains(m_find->text())) {
        dialogs().message(QStringLiteral("已替换到最后，按确定从新查找！"), QString());
        return;
    }
    // The replacement goes by way of the clipboard, which keeps it afterwards.
    const QString replacement = m_replacement->text();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(replacement);
    // insertCode writes over the current selection, the one findNext made. If it refuses, the
    // clipboard still holds the replacement text.
    if (!m_code->insertCode(replacement))
        refuseLongLine(QStringLiteral("替换后这一行会"), QStringLiteral("没有替换。"));
}

void CodeDebugger::replaceAll()
{
    QString code = codeText();
    const QString what = m_find->text();
    if (!code.contains(what)) {
        dialogs().message(QStringLiteral("要替换的关键词不存在！"), QStringLiteral("提示"));
        return;
    }
    // An empty search text is contained in any code, so it skips the replacement but still reports
    // completion.
    if (!what.isEmpty()) {
        // The replacement is done on a copy, so a refusal below leaves the document untouched.
        code.replace(what, m_replacement->text());
        // One edit of the document, so a single undo brings the code back.
        m_code->selectAll();
        if (!m_code->insertCode(code)) {
            refuseLongLine(QStringLiteral("替换后有一行会"), QStringLiteral("没有替换。"));
            return;
        }
    }
    dialogs().message(QStringLiteral("全部替换完成！ "), QStringLiteral("提示"));
}

void CodeDebugger::pickColour()
{
    const auto n = dialogs().chooseColour();
    // A cancelled dialog changes nothing.
    if (!n)
        return;
    const QString hex = colourToHex(*n);
    m_colourCode->setText(hex);
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(hex);
    // Setting the query box fires textChanged, so the swatch shows the picked colour too.
    m_query->setText(hex);
    dialogs().message(QStringLiteral("颜色代码已自动复制！"), QStringLiteral("温馨提示！"));
}

void CodeDebugger::loadFile()
{
    // The lock is held for the whole load, including the messages shown on failure.
    MainWindowLock lock;
    const QString path = openTextFile(QStringLiteral("打开文件"));
    if (path.isEmpty())
        return;
    // The import path is recorded before any size check, so a file that is refused still sets it.
    if (shell())
        shell()->setImportPath(path);
    const QString tooLarge = QStringLiteral("文件过大（超过1MB），不是淘宝装修代码，无法载入！");
    // A limit of 1048576 bytes admits a file of exactly that size; one more byte is refused before
    // the file is opened.
    if (QFileInfo(path).size() > MaxFileBytes) {
        dialogs().message(tooLarge, QStringLiteral("温馨提示！"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().message(QStringLiteral("无法读取文件：") + path, QStringLiteral("温馨提示！"));
        return;
    }
    // A file that grew since it was measured is read no further than the limit.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        dialogs().message(tooLarge, QStringLiteral("温馨提示！"));
        return;
    }
    // Decoding comes first, then control characters are replaced, so the box never receives raw
    // binary text.
    const QString text = displayable(decodeTextFile(bytes));
    // On refusal the message gives the 1-based line number from firstLineLongerThan, and the code
    // box keeps its previous text.
    if (!m_code->setCode(text))
        refuseLongLine(QStringLiteral("文件第 %1 行").arg(CodeBox::firstLineLongerThan(text, CodeBox::LineLimit)),
                       QStringLiteral("无法载入！请先在文本编辑器里把它分成几行。"));
}

} // namespace lanqi
