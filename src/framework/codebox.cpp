/*
 * Measures line lengths so the box can refuse text that would leave a line over LineLimit, and
 * turn wrapping off before a line over WrapLimit goes in. measure walks the text once, counting
 * characters between line ends, with CR LF as one end. longestLine, setCode and longestAfterInsert
 * all build on it. longestAfterInsert joins the text's first and last lines to what the selection
 * leaves of the current lines, so insertCode and a paste or drop check the lines that will really
 * exist.
 */
#include "framework/codebox.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace lanqi {

namespace {

bool endsLine(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The lengths of a text's first and last lines and of the longest in between.
struct LineLengths {
    qsizetype first = 0, last = 0, inner = 0;
    // True once any line end is seen; until then only first holds a length.
    bool several = false;
};

LineLengths measure(QStringView text)
{
    LineLengths l;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsLine(text[i])) {
            ++run;
            continue;
        }
        // CR LF is one line end, not an extra empty line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (!l.several)
            l.first = run;
        else
            l.inner = std::max(l.inner, run);
        l.several = true;
        run = 0;
    }
    // Example: "ab\ncde\nf" gives first 2, inner 3, last 1; "abc" gives first 3 only.
    if (l.several)
        l.last = run;
    else
        l.first = run;
    return l;
}

} // namespace

CodeBox::CodeBox(QWidget *parent)
    : QPlainTextEdit(parent)
{ }

qsizetype CodeBox::longestLine(QStringView text)
{
    const LineLengths l = measure(text);
    return std::max({l.first, l.last, l.inner});
}

int CodeBox::firstLineLongerThan(QStringView text, qsizetype limit)
{
    // Example: "ab\ncdef" with limit 3 returns 2, at the fourth character of the second line.
    int line = 1;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsLine(text[i])) {
            if (++run > limit)
                return line;
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        ++line;
        run = 0;
    }
    return 0;
}

bool CodeBox::setCode(const QString &text)
{
    const qsizetype longest = longestLine(text);
    if (longest > LineLimit)
        return false;
    clear();
    // Wraps only when wrapping is on and no line is over WrapLimit.
    setLineWrapMode(m_wraps && longest <= WrapLimit ? WidgetWidth : NoWrap);
    setPlainText(text);
    return true;
}

qsizetype CodeBox::longestAfterInsert(QStringView text) const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock startBlock = document()->findBlock(cursor.selectionStart());
    const QTextBlock endBlock = document()->findBlock(cursor.selectionEnd());
    // What stays of the lines the selection starts and ends in.
    const qsizetype before = cursor.selectionStart() - startBlock.position();
    // A block's length counts its line separator, hence the minus one.
    const qsizetype after = endBlock.position() + endBlock.length() - 1 - cursor.selectionEnd();
    const LineLengths l = measure(text);
    // Example: 5 characters before the selection, 3 after it and a one-line text of 4 make a line
    // of 12; otherwise the first line joins before and the last joins after.
    if (!l.several)
        return before + l.first + after;
    return std::max({before + l.first, l.inner, l.last + after});
}

bool CodeBox::insertCode(const QString &text)
{
    const qsizetype longest = longestAfterInsert(text);
    if (longest > LineLimit)
        return false;
    // Unwrapped before the long line is in: wrapping it would take long.
    if (longest > WrapLimit && lineWrapMode() != NoWrap)
        setLineWrapMode(NoWrap);
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    return true;
}

void CodeBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    const QString text = source->text();
    const qsizetype longest = longestAfterInsert(text);
    if (longest > LineLimit) {
        Q_EMIT longLineRefused(text, longest);
        return;
    }
    if (longest > WrapLimit && lineWrapMode() != NoWrap)
        setLineWrapMode(NoWrap);
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace lanqi
