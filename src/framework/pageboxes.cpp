// The page builder's box half: a widget for every field of the descriptor,
// each handed to the binder, which keeps it in step with the form model.
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "framework/pagebinder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextOption>
#include <QVBoxLayout>
#include <limits>

namespace lanqi {

namespace {

// A single-line box without Qt's default limit of 32767 characters, which
// would cut a longer value read from a data file without a word.
QLineEdit *lineBox(QWidget *parent = nullptr)
{
    auto *edit = new QLineEdit(parent);
    // The largest int lifts Qt's limit; a field's own positive maxLength, set later in makeBox,
    // narrows it again.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

// A multi-line box is centred through its document's default text option and a single-line box by
// its alignment; any other widget is left as it is.
void centreText(QWidget *w)
{
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        QTextOption option = e->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        e->document()->setDefaultTextOption(option);
    } else if (auto *l = qobject_cast<QLineEdit *>(w)) {
        l->setAlignment(Qt::AlignHCenter);
    }
}

// Only a positive side is fixed; a zero or negative width or height stays free. A multi-line box
// loses both scroll bars whatever the size.
void sizeBox(QWidget *w, const QSize &size)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (size.height() > 0 && size.height() <= 28) // one line tall: an address reads better cut than wrapped
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    if (size.width() > 0)
        w->setFixedWidth(size.width());
    if (size.height() > 0)
        w->setFixedHeight(size.height());
}

} // namespace
void ModulePage::addField(QGridLayout *grid, int &slot, int columns, const Field &f)
{
    // A hidden field gets only a single-line hidden box, with no caption and no place in the grid.
    if (f.kind == FieldKind::Hidden) {
        addHidden(f.name, false);
        return;
    }
    QWidget *editor = frameAround(f, f.kind == FieldKind::Choice ? makeChoice(f) : makeBox(f));
    QLabel *label = f.label.isEmpty() ? nullptr : new QLabel(f.label);
    if (label) {
        m_binder->bindCaption(f.name, label);
        if (!f.labelName.isEmpty())
            label->setObjectName(f.labelName);
    }
    int row, col;
    // A set cell puts the caption one column left of the editor. col then moves to the editor's
    // last spanned column, so the hint and button follow it: column 2 spanning 3 leaves col at 4,
    // and the hint goes at 5.
    if (f.cell.isSet()) {
        row = f.cell.row;
        col = f.cell.column;
        if (label)
            grid->addWidget(label, row, col - 1);
        grid->addWidget(editor, row, col, f.cell.rowSpan, f.cell.columnSpan);
        col += f.cell.columnSpan - 1;
    } else {
        // Without a cell, fields fill slots row by row, each slot four columns wide: caption,
        // editor, hint, side button. With 3 columns, slot 4 gives row 1, caption column 4, editor
        // 5, hint 6, button 7.
        row = slot / columns;
        col = (slot % columns) * 4;
        ++slot;
        if (label)
            grid->addWidget(label, row, col);
        grid->addWidget(editor, row, ++col);
    }
    int next = col + 1;
    if (!f.hint.isEmpty())
        grid->addWidget(new QLabel(f.hint), row, next++);
    // The button goes one column further right when a hint took the column; an index with no built
    // button places nothing.
    if (f.sideButton >= 0)
        if (QPushButton *b = m_buttons.value(f.sideButton))
            grid->addWidget(b, row, next);
    // The editor, or its frame, is registered under the field's name, so the rules show, hide,
    // enable or disable it together with the caption bound under that name.
    addControl(f.name, editor);
}

QWidget *ModulePage::frameAround(const Field &f, QWidget *editor)
{
    // With no frame caption the editor itself is placed; otherwise the titled group box around it
    // is placed and registered.
    if (f.frame.isEmpty())
        return editor;
    auto *frame = new QGroupBox(f.frame);
    auto *l = new QVBoxLayout(frame);
    l->addWidget(editor);
    return frame;
}

QWidget *ModulePage::makeBox(const Field &f)
{
    QWidget *made = nullptr;
    switch (f.kind) {
    case FieldKind::Colour: {
        // The decimal and #RRGGBB boxes are hidden; the swatch stands for both.
        for (const QString &name : {f.name, f.hexName}) {
            // Both boxes are parented to the page because they never enter a layout.
            auto *box = lineBox(this);
            box->setObjectName(name);
            box->hide();
            m_boxes.insert(name, box);
            m_binder->bindLine(name, box);
        }
        auto *swatch = new Swatch;
        swatch->setObjectName(f.swatchName);
        swatch->setFixedSize(48, 20);
        swatch->setCursor(Qt::PointingHandCursor);
        m_binder->bindSwatch(f.name, swatch, [this] { afterColourPick(); });
        m_controls.insert(f.swatchName, swatch);
        // Returning here skips the shared sizing, centring and m_boxes entry below; the hidden
        // decimal box already holds the field's name in m_boxes.
        return swatch;
    }
    case FieldKind::Combo: {
        auto *combo = new QComboBox;
        combo->setObjectName(f.name);
        combo->addItems(f.items);
        m_binder->bindCombo(f.name, combo);
        made = combo;
        break;
    }
    case FieldKind::MultiLine: {
        auto *edit = new QPlainTextEdit;
        edit->setObjectName(f.name);
        // Without a height of its own the box stays at most 60 high; a given height is fixed by
        // sizeBox below.
        if (f.size.height() <= 0)
            edit->setMaximumHeight(60);
        m_binder->bindText(f.name, edit, true);
        made = edit;
        break;
    }
    default: {
        auto *edit = lineBox();
        edit->setObjectName(f.name);
        // Only a positive maxLength narrows the lifted limit.
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        if (f.digitsOnly) {
            // Whatever arrives, typed, pasted or from an input method, only
            // digits get in; Backspace, Delete and Tab work as ever.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        m_binder->bindLine(f.name, edit);
        made = edit;
        break;
    }
    }
    // The editor becomes the page's box of the field, the one looked up by its name.
    m_boxes.insert(f.name, made);
    if (f.size.width() > 0 || f.size.height() > 0)
        sizeBox(made, f.size);
    if (f.centred)
        centreText(made);
    return made;
}

QWidget *ModulePage::makeChoice(const Field &f)
{
    // The value lives in a hidden box; the visible control shows the model's
    // choice and sets the value when the user picks.
    auto *value = lineBox(this);
    value->setObjectName(f.name);
    value->hide();
    m_boxes.insert(f.name, value);
    m_binder->bindLine(f.name, value);
    // The entry at index i stands for values[i]. With no choiceValues, the entries' own captions
    // are the values.
    const QStringList values = f.choiceValues.isEmpty() ? f.items : f.choiceValues;
    QWidget *shown = nullptr;
    switch (f.choiceStyle) {
    case ChoiceStyle::List: {
        auto *list = new QComboBox;
        list->setObjectName(f.widgetName);
        list->addItems(f.items);
        // Even when editable, only an entry the user activates reaches the model, through
        // bindList.
        list->setEditable(f.editable);
        m_binder->bindList(f.name, list, values);
        shown = list;
        break;
    }
    case ChoiceStyle::Options: {
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(row);
        for (int i = 0; i < f.items.size(); ++i) {
            auto *option = new QRadioButton(f.items.at(i));
            option->setObjectName(f.optionNames.value(i));
            // Each option's id is its item index, matching both the values list and the index the
            // model's choice shows.
            group->addButton(option, i);
            l->addWidget(option);
            m_controls.insert(option->objectName(), option);
        }
        l->addStretch();
        m_binder->bindOptions(f.name, group, values);
        m_optionGroups.insert(f.name, group);
        shown = row;
        break;
    }
    case ChoiceStyle::Check: {
        // The caption is the first item; unchecked stands for values[0] and checked for values[1].
        auto *check = new QCheckBox(f.items.value(0));
        check->setObjectName(f.widgetName);
        m_binder->bindCheck(f.name, check, values);
        shown = check;
        break;
    }
    }
    if (!f.widgetName.isEmpty())
        m_controls.insert(f.widgetName, shown);
    return shown;
}

void ModulePage::addHidden(const QString &name, bool multiLine, const QString &text)
{
    // An empty name, or one that already has a box, is left alone, so a field's own widget is
    // never replaced.
    if (name.isEmpty() || m_boxes.contains(name))
        return;
    QWidget *w;
    if (multiLine) {
        auto *e = new QPlainTextEdit(this);
        // Only a box the model holds is bound. A multi-line box it does not hold drops its name
        // from m_exact on any change made while m_settingExact is unset.
        if (m_model->hasBox(name))
            m_binder->bindText(name, e, false);
        else
            connect(e, &QPlainTextEdit::textChanged, this, [this, name] {
                if (!m_settingExact)
                    m_exact.remove(name);
            });
        w = e;
    } else {
        auto *e = lineBox(this);
        if (m_model->hasBox(name))
            m_binder->bindLine(name, e);
        w = e;
    }
    w->setObjectName(name);
    w->hide();
    m_boxes.insert(name, w);
    // Given text is written only into a box the model does not hold; the model's boxes get their
    // text from showAll.
    if (!m_model->hasBox(name) && !text.isEmpty())
        setText(name, text);
}

} // namespace lanqi
