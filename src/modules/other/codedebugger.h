#pragma once
// 淘宝代码调试: a small editor for hand-made decoration code. The user loads or
// pastes code, finds and replaces in it, looks up or picks colours, and
// previews it inside the same shop page the generators use.
#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lanqi {

class CodeBox;
class DraftKeeper;
class DraftNote;

class CodeDebugger : public QWidget {
    Q_OBJECT
public:
    explicit CodeDebugger(QWidget *parent = nullptr);
    ~CodeDebugger() override;

    // Larger files are refused: decoration code is a few kilobytes, and a
    // file this size is something else that would only stall the editor.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    static QString usageNote();
    // The colour a query text stands for: "#" removed, blanks trimmed, red
    // from the first two characters, green from characters 3 and 4 (the last
    // two of the first four), blue from the last two; a part that is no
    // hexadecimal number counts 0. Short texts read overlapping parts.
    static QColor queryColour(const QString &text);
    // Text fit for the code box: control characters that are no line break
    // or tab (a binary file's) shown as U+FFFD.
    static QString displayable(const QString &text);

    void preview();          // 预览调试结果
    void findNext();         // 查找
    void replaceSelection(); // 替换
    void replaceAll();       // 全部替换
    void pickColour();       // 颜色生成
    void loadFile();         // 选择文件

    int findPosition() const { return m_findPos; } // 1-based
    QString codeText() const;
    QColor sampleColour() const { return m_sampleColour; }
    // The line about the text an earlier run left in the code box.
    DraftNote *draftNote() const { return m_note; }
    void flushDraft();

private:
    // The code box's text is kept as a draft and read back at the next start.
    void keepDraft();
    void undoRestore();
    void showSample(const QString &query);
    // Says that code with a line too long for the code box was not put in.
    void refuseLongLine(const QString &what, const QString &outcome);

    CodeBox *m_code;
    QLineEdit *m_find;
    QLineEdit *m_replacement;
    QLineEdit *m_colourCode;
    QLineEdit *m_query;
    QLabel *m_sample;
    QColor m_sampleColour;
    int m_findPos = 1; // where the next search starts, kept between searches
    DraftNote *m_note;
    DraftKeeper *m_draft = nullptr;
    std::optional<QString> m_beforeDraft;
};

} // namespace lanqi
