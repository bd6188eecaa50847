#pragma once
// A plain-text box for code that keeps a long line from freezing the window.
//
// The editor lays a line out whole, in time that grows with its length (with
// its square when it wraps a run that has no place to break), and again on
// every repaint: one line of a megabyte holds the window for many seconds at
// each. So lines up to WrapLimit characters are wrapped to the box, longer
// ones up to LineLimit are shown unwrapped, and text that would leave a line
// longer than that is not put into the box at all: setCode and insertCode say
// so, and a paste or a drop hands the text to longLineRefused instead.
#include <QPlainTextEdit>

namespace lanqi {

class CodeBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype WrapLimit = 4000;
    static constexpr qsizetype LineLimit = 20000;

    explicit CodeBox(QWidget *parent = nullptr);

    // Whether lines up to WrapLimit wrap to the box (the default); longer
    // ones never do.
    void setWrapping(bool wraps) { m_wraps = wraps; }

    // The longest line of a text, in characters; CR, LF, CR LF and the
    // paragraph separator end a line.
    static qsizetype longestLine(QStringView text);
    // The first line of a text longer than limit (from 1), or 0.
    static int firstLineLongerThan(QStringView text, qsizetype limit);

    // Replaces the whole text, or refuses one with a line over LineLimit and
    // changes nothing. The box is emptied before its wrap mode is chosen for
    // the new text: switching modes lays out whatever the box holds.
    bool setCode(const QString &text);
    // Puts text in place of the selection as typing would (one step to undo),
    // or refuses it when a line of the result would be over LineLimit.
    bool insertCode(const QString &text);

Q_SIGNALS:
    // A paste or a drop that was not put in, and the longest line it would
    // have left.
    void longLineRefused(const QString &text, qsizetype longest);

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool m_wraps = true;
    // The longest line the box would hold with text in place of the selection.
    qsizetype longestAfterInsert(QStringView text) const;
};

} // namespace lanqi
