#pragma once
// The dialog behind Dialogs::askLongText: a page of code typed or pasted into
// a box, or opened from a file. Code the box could not show without holding
// up the window (more than ShowLimit characters, or a line longer than the
// code box takes) is kept aside whole, and the box shows a note about it in
// its place until other code is opened or the box is cleared.
#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;

namespace lanqi {

class CodeBox;

class LongTextDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qsizetype ShowLimit = 1000 * 1000;

    LongTextDialog(const QString &title, const QString &label, const std::function<std::optional<QString>()> &load = {},
                   QWidget *parent = nullptr);

    // What the dialog gives when accepted: the code kept aside, or the box's.
    QString text() const;
    bool holdsAside() const { return m_aside.has_value(); }
    CodeBox *box() const { return m_box; }

    // Puts code into the box, or aside when it is too large to show; source
    // says where it came from in the note ("文件中的", "粘贴的").
    void takeCode(const QString &code, const QString &source);
    // Drops code kept aside: the box can be typed into again.
    void clearCode();

private:
    CodeBox *m_box;
    QPushButton *m_clear;
    std::optional<QString> m_aside;
};

} // namespace lanqi
