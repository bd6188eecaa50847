// The page builder's layout half: the widgets a descriptor asks for, where
// they go, and the reactions that tie them together.
#include "core/colour.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/boxes.h"
#include "framework/colourpair.h"
#include "framework/dialogs.h"
#include "framework/enablealong.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>

namespace lanqi {

namespace {

QString noteText(const QStringList &paragraphs) { return paragraphs.join(QStringLiteral("\n\n")); }

// Lets the content stretch to the area's width and scroll only when it is taller; the frame is
// dropped so a tab or group frame shows no second border.
QWidget *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// A box that, while limited, takes no typing beyond its limit but lets the
// user delete: the limit guards what is typed, not the text already there.
// The box's text already holds the edit when it is validated, so the length
// before the edit is followed separately.
class TypedLimit : public QValidator {
public:
    // The starting length is the box's text when the validator is made; after each accepted change
    // the textChanged connection records the new length, ready for the next validation.
    TypedLimit(QLineEdit *box, int limit)
        : QValidator(box)
        , m_limit(limit)
        , m_before(box->text().size())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text.size(); });
    }
    State validate(QString &input, int &) const override
    {
        // Refused only when the edit makes the text both longer than the limit and longer than
        // before. With limit 7 and a 30-character text, typing one more gives 31 and is refused;
        // deleting gives 29, accepted and recorded; once down to 7, an eighth character is
        // refused.
        return input.size() > m_limit && input.size() > m_before ? Invalid : Acceptable;
    }

private:
    int m_limit;
    qsizetype m_before;
};

// A single-line box without Qt's default limit of 32767 characters, which
// would cut a longer value read from a data file without a word.
QLineEdit *lineBox(const QString &text, QWidget *parent = nullptr)
{
    auto *edit = new QLineEdit(parent);
    // The limit is raised before setText, since setText would already cut the text to the current
    // limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setText(text);
    return edit;
}

void centreText(QWidget *w)
{
    // A plain-text editor is centred through its document's default text option; other widget
    // types are left as they are.
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        QTextOption option = e->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        e->document()->setDefaultTextOption(option);
    } else if (auto *l = qobject_cast<QLineEdit *>(w)) {
        l->setAlignment(Qt::AlignHCenter);
    }
}

void sizeBox(QWidget *w, const QSize &size)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        // Scroll bars go off for plain-text editors whatever the size, and wrapping only for
        // heights up to 28; a width or height of zero or less leaves that dimension free.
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

void ModulePage::build()
{
    // Defaults come first, since makeBox, hidden fields, the template text and the tab preview
    // read them. Buttons are made before the groups so buildGroup and addField can place them from
    // m_buttons, and wireReactions runs last, once every box exists.
    m_defaults = defaultValues(m_module);
    setObjectName(QStringLiteral("page_") + m_module.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(m_module.codeBox);
    m_code->setPlainText(m_module.codeBoxInitial);
    m_boxes.insert(m_module.codeBox, m_code);
    auto *row = new QHBoxLayout;
    // The common actions stand in one order in every module, whatever order
    // the module's button array numbers them in; its own actions follow.
    QList<Button> ordered = m_module.buttons;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Button &a, const Button &b) { return int(a.action) < int(b.action); });
    // A page that imports a data file also reads a form back from code,
    // beside "导入", and makes a data file for every row of a table, at the
    // end of the row.
    const bool withDataFile = m_module.hasDataFile()
                              && std::any_of(ordered.cbegin(), ordered.cend(),
                                             [](const Button &b) { return b.inRow && b.action == Action::Import; });
    // Every button is made and reachable by index and by name; only in-row buttons go into this
    // row, the others may be placed later by a group's button row or as a field's side button.
    for (const auto &b : ordered) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(m_module.buttonName(b.index));
        button->setEnabled(b.enabledAtStart);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { runAction(index); });
        m_buttons.insert(b.index, button);
        m_controls.insert(button->objectName(), button);
        if (b.action == Action::Render)
            renderService().addButton(button);
        if (b.inRow)
            row->addWidget(button);
        // The recover button follows the first in-row import only: once inserted it is in
        // m_controls, so a second import in the row gets none.
        const bool firstImport
            = b.inRow && b.action == Action::Import && !m_controls.contains(QString::fromUtf16(RecoverButton));
        if (withDataFile && firstImport)
            row->addWidget(dataFileButton(RecoverButton, [](ModulePage &page) { page.recoverFromCode(); }));
    }
    if (withDataFile) {
        row->addWidget(dataFileButton(BatchButton, [](ModulePage &page) { page.openBatch(); }));
        // Both need the template generating needs (the DIY page has none before a package).
        for (const auto &b : m_module.buttons)
            if (b.action == Action::Generate)
                enableAlong(m_buttons.value(b.index), {m_controls.value(QString::fromUtf16(RecoverButton)),
                                                       m_controls.value(QString::fromUtf16(BatchButton))});
    }
    row->addStretch();

    QWidget *groups = buildGroups();
    QWidget *tabPreview = m_module.previewsOnTab() ? buildTabPreview() : nullptr;
    // When the tab preview names a code frame, buildTabPreview puts the code box there, so it is
    // not added here.
    const bool codeInFrame = m_module.previewsOnTab() && !m_module.tabPreview.codeFrame.isEmpty();

    // m_grids is filled by buildGroups above, so the actions group's grid exists by now; an
    // actionsGroup with no grid gives null and falls to the outer layout.
    QGridLayout *actionsGrid = m_module.actionsGroup >= 0 ? m_grids.value(m_module.actionsGroup) : nullptr;
    if (actionsGrid) {
        // The code box and its buttons sit inside one of the module's frames.
        m_code->setMinimumHeight(140);
        if (!codeInFrame)
            actionsGrid->addWidget(m_code, actionsGrid->rowCount(), 0, 1, -1);
        actionsGrid->addLayout(row, actionsGrid->rowCount(), 0, 1, -1);
    } else {
        QBoxLayout *into = outer;
        // With frameActions the code box and buttons go into an untitled frame kept as m_actions;
        // otherwise straight into the page's layout.
        if (m_module.frameActions) {
            auto *frame = new QGroupBox(this);
            into = new QVBoxLayout(frame);
            outer->addWidget(frame);
            m_actions = frame;
        }
        m_code->setMaximumHeight(120);
        if (!codeInFrame)
            into->addWidget(m_code);
        into->addLayout(row);
        // Groups that belong with the actions sit below the buttons, side by side.
        auto *below = new QHBoxLayout;
        // These groups were skipped by buildGroups' frame placement and are found here by their
        // #group key.
        for (int g = 0; g < m_module.groups.size(); ++g)
            if (m_module.groups.at(g).withActions)
                below->addWidget(m_controls.value(QStringLiteral("#group%1").arg(g)));
        if (below->count()) {
            below->addStretch();
            into->addLayout(below);
        } else {
            delete below;
        }
    }
    outer->addWidget(groups, 1);
    if (tabPreview && !tabPreview->parent())
        outer->addWidget(tabPreview, 1);

    // addHidden ignores empty names and names already in m_boxes, so a template or work box also
    // declared as a field keeps the field's box.
    addHidden(m_module.templateBox, templateText(m_module, m_defaults), true);
    if (!m_module.workBox.isEmpty())
        addHidden(m_module.workBox, QString(), true);
    if (m_module.previewsOnTab()) {
        const TabPreview &tp = m_module.tabPreview;
        if (!tp.templateBox.isEmpty())
            addHidden(tp.templateBox, resourceText(tp.templateFile), true);
        if (!tp.workBox.isEmpty())
            addHidden(tp.workBox, QString(), true);
    }
    wireReactions();
}

QPushButton *ModulePage::dataFileButton(const char16_t *caption, const std::function<void(ModulePage &)> &run)
{
    // The caption is also the object name and the m_controls key, which is how build finds these
    // buttons again through RecoverButton and BatchButton.
    const QString text = QString::fromUtf16(caption);
    auto *button = new QPushButton(text, this);
    button->setObjectName(text);
    connect(button, &QPushButton::clicked, this, [this, run] { run(*this); });
    m_controls.insert(text, button);
    return button;
}

QWidget *ModulePage::buildGroup(int g)
{
    const Group &group = m_module.groups.at(g);
    // The grid is kept in m_grids by group index so build can add the code box and buttons to it
    // later. Fields fill it in the module's field order through one slot counter; the group's
    // buttons and notes follow beneath, and a stretch pushes everything up.
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    auto *grid = new QGridLayout;
    m_grids.insert(g, grid);
    v->addLayout(grid);
    int slot = 0;
    for (const auto &f : m_module.fields)
        if (f.group == g)
            addField(grid, slot, group.columns, f);
    if (!group.buttons.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (int index : group.buttons)
            if (QPushButton *b = m_buttons.value(index))
                row->addWidget(b);
        row->addStretch();
        v->addLayout(row);
    }
    if (!group.notes.isEmpty()) {
        auto *note = new QLabel(noteText(group.notes));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    v->addStretch();
    return content;
}

QWidget *ModulePage::buildGroups()
{
    // Every group gets its content page first; the pages are then placed either as tabs or as
    // frames stacked downwards, side by side where groups ask.
    QList<QWidget *> pages;
    for (int g = 0; g < m_module.groups.size(); ++g)
        pages.append(buildGroup(g));

    auto *holder = new QWidget(this);
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    // A group that may be hidden gets a note in its place while it is.
    auto withCover = [this](int g, QWidget *frame) -> QWidget * {
        // The frame takes the group's start visibility; a cover note starts with the opposite one,
        // and m_covers keys it by the frame's object name, so setControlVisible on that name swaps
        // the two.
        const Group &group = m_module.groups.at(g);
        frame->setVisible(group.visibleAtStart);
        if (group.coverNote.isEmpty())
            return frame;
        auto *place = new QWidget;
        auto *l = new QVBoxLayout(place);
        l->setContentsMargins(0, 0, 0, 0);
        auto *note = new QLabel(group.coverNote);
        note->setAlignment(Qt::AlignCenter);
        note->setVisible(!group.visibleAtStart);
        l->addWidget(note, 1);
        l->addWidget(frame, 1);
        m_covers.insert(frame->objectName(), note);
        return place;
    };
    if (!m_module.tabControl.isEmpty()) {
        // In tab mode only a group with an object name gets a frame, an m_controls entry and a
        // possible cover; an unnamed group's page fills its tab directly.
        auto *tabs = new QTabWidget(holder);
        tabs->setObjectName(m_module.tabControl);
        for (int g = 0; g < pages.size(); ++g) {
            const Group &group = m_module.groups.at(g);
            QWidget *page = pages.at(g);
            if (!group.objectName.isEmpty()) {
                // A named frame fills the tab.
                auto *frame = new QGroupBox;
                frame->setObjectName(group.objectName);
                auto *fl = new QVBoxLayout(frame);
                fl->addWidget(page);
                m_controls.insert(group.objectName, frame);
                page = withCover(g, frame);
            }
            tabs->addTab(scrolled(page), group.caption);
        }
        v->addWidget(tabs, 1);
    } else if (!pages.isEmpty()) {
        auto *frames = new QWidget;
        auto *fv = new QVBoxLayout(frames);
        QHBoxLayout *row = nullptr; // frames standing side by side
        for (int g = 0; g < pages.size(); ++g) {
            const Group &group = m_module.groups.at(g);
            auto *box = new QGroupBox(group.caption);
            box->setObjectName(group.objectName);
            auto *bl = new QVBoxLayout(box);
            bl->addWidget(pages.at(g));
            // Each frame is registered as #group<g>, and under its object name too when it has
            // one.
            m_controls.insert(group.objectName.isEmpty() ? QStringLiteral("#group%1").arg(g) : group.objectName, box);
            if (!group.objectName.isEmpty())
                m_controls.insert(QStringLiteral("#group%1").arg(g), box);
            // Groups that sit with the actions are left for build to place below the buttons; they
            // get no cover and their start visibility is not applied here.
            if (group.withActions)
                continue;
            QWidget *placed = withCover(g, box);
            // Example with B and C beside, A and D not: A starts a new row because B is beside, B
            // and C join it, and D goes below on its own with the row cleared. A beside group with
            // no open row is placed as though not beside.
            const bool nextBeside = g + 1 < pages.size() && m_module.groups.at(g + 1).beside;
            if (group.beside && row) {
                row->addWidget(placed, 1);
            } else if (nextBeside) {
                row = new QHBoxLayout;
                row->addWidget(placed, 1);
                fv->addLayout(row);
            } else {
                row = nullptr;
                fv->addWidget(placed);
            }
        }
        fv->addStretch();
        v->addWidget(scrolled(frames), 1);
    }

    // Fields outside every group sit below them, in a frame of their own.
    auto *belowFrame = new QGroupBox(holder);
    auto *below = new QGridLayout(belowFrame);
    m_grids.insert(-1, below);
    int slot = 0;
    for (const auto &f : m_module.fields)
        if (f.group < 0 || f.group >= m_module.groups.size())
            addField(below, slot, 3, f);
    below->setColumnStretch(below->columnCount(), 1);
    if (slot > 0)
        v->addWidget(belowFrame);
    else
        belowFrame->hide();
    return holder;
}

void ModulePage::addField(QGridLayout *grid, int &slot, int columns, const Field &f)
{
    // A hidden field becomes a hidden single-line box holding its default and takes no slot.
    if (f.kind == FieldKind::Hidden) {
        addHidden(f.name, m_defaults.value(f.name), false);
        return;
    }
    // For a colour field the editor is its swatch; with a frame caption it is the frame, and that
    // frame is what m_controls registers under the field's name, so hiding or disabling by name
    // acts on the frame.
    QWidget *editor = frameAround(f, f.kind == FieldKind::Choice ? makeChoice(f) : makeBox(f));
    QLabel *label = f.label.isEmpty() ? nullptr : new QLabel(f.label);
    if (label) {
        m_labels.insert(f.name, label);
        if (!f.labelName.isEmpty())
            label->setObjectName(f.labelName);
    }
    int row, col;
    // A fixed cell puts the label one column left of the editor and moves col to the last spanned
    // column. Otherwise each slot takes four columns, label, editor, hint and side button: with
    // three columns, slot 4 gives row 1, label at 4, editor at 5, hint at 6, button at 7.
    if (f.cell.isSet()) {
        row = f.cell.row;
        col = f.cell.column;
        if (label)
            grid->addWidget(label, row, col - 1);
        grid->addWidget(editor, row, col, f.cell.rowSpan, f.cell.columnSpan);
        col += f.cell.columnSpan - 1;
    } else {
        row = slot / columns;
        col = (slot % columns) * 4;
        ++slot;
        if (label)
            grid->addWidget(label, row, col);
        grid->addWidget(editor, row, ++col);
    }
    // Hint and side button follow the editor; with no hint the button takes the hint's column.
    int next = col + 1;
    if (!f.hint.isEmpty())
        grid->addWidget(new QLabel(f.hint), row, next++);
    if (f.sideButton >= 0)
        if (QPushButton *b = m_buttons.value(f.sideButton))
            grid->addWidget(b, row, next);
    if (!f.visibleAtStart) {
        editor->hide();
        if (label)
            label->hide();
    }
    if (!f.enabledAtStart)
        editor->setEnabled(false);
    m_controls.insert(f.name, editor);
}

QWidget *ModulePage::frameAround(const Field &f, QWidget *editor)
{
    if (f.frame.isEmpty())
        return editor;
    auto *frame = new QGroupBox(f.frame);
    auto *l = new QVBoxLayout(frame);
    l->addWidget(editor);
    return frame;
}

QWidget *ModulePage::makeBox(const Field &f)
{
    const Values &defaults = m_defaults;
    QWidget *made = nullptr;
    // Colour fields return early, so the size, centring and m_boxes entry below apply to the other
    // kinds only.
    switch (f.kind) {
    case FieldKind::Colour: {
        // A colour is two hidden line boxes, the decimal one from the field's text and the hex one
        // from the defaults, shown through a 48 by 20 swatch; both boxes are registered by name so
        // they are read and set like any other.
        auto *decimal = lineBox(f.defaultText, this);
        decimal->setObjectName(f.name);
        decimal->hide();
        auto *hex = lineBox(QString(), this);
        hex->setObjectName(f.hexName);
        hex->hide();
        hex->setText(defaults.value(f.hexName));
        auto *swatch = new Swatch;
        swatch->setObjectName(f.swatchName);
        swatch->setFixedSize(48, 20);
        swatch->setCursor(Qt::PointingHandCursor);
        const Field colour = f;
        bindColourPair(
            decimal, hex, swatch, [colour](qint32 n) { return colourBoxText(colour, n); },
            [this] { afterColourPick(); });
        m_boxes.insert(f.name, decimal);
        m_boxes.insert(f.hexName, hex);
        m_controls.insert(f.swatchName, swatch);
        return swatch;
    }
    case FieldKind::Combo: {
        auto *combo = new QComboBox;
        combo->setObjectName(f.name);
        combo->addItems(f.items);
        combo->setCurrentText(f.defaultText);
        made = combo;
        break;
    }
    case FieldKind::MultiLine: {
        auto *edit = new QPlainTextEdit(f.defaultText);
        edit->setObjectName(f.name);
        if (f.size.height() <= 0)
            edit->setMaximumHeight(60);
        made = edit;
        break;
    }
    default: {
        auto *edit = lineBox(f.defaultText);
        edit->setObjectName(f.name);
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        if (f.digitsOnly) {
            // Whatever arrives, typed, pasted or from an input method, only
            // digits get in; Backspace, Delete and Tab work as ever.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        made = edit;
        break;
    }
    }
    m_boxes.insert(f.name, made);
    if (f.size.width() > 0 || f.size.height() > 0)
        sizeBox(made, f.size);
    if (f.centred)
        centreText(made);
    return made;
}

QWidget *ModulePage::makeChoice(const Field &f)
{
    // The value lives in a hidden box; the visible control mirrors it both ways.
    auto *value = lineBox(QString(), this);
    value->setObjectName(f.name);
    value->hide();
    m_boxes.insert(f.name, value);
    // values are what the hidden box holds, matched to items by index; without choiceValues the
    // captions themselves are the values. Only the hidden box is in m_boxes, so reading, setting
    // and watching by name all go through it.
    const QStringList values = f.choiceValues.isEmpty() ? f.items : f.choiceValues;
    QWidget *shown = nullptr;
    switch (f.choiceStyle) {
    case ChoiceStyle::List: {
        auto *list = new QComboBox;
        list->setObjectName(f.widgetName);
        list->addItems(f.items);
        list->setEditable(f.editable);
        // Only a chosen entry counts; text typed into an editable list does not.
        connect(list, &QComboBox::activated, value, [value, values](int i) {
            // activated fires only on a user's choice, so setting the index from the box below
            // does not echo back.
            if (i >= 0 && i < values.size())
                setTextAndReact(value, values.at(i));
        });
        connect(value, &QLineEdit::textChanged, list, [list, values](const QString &text) {
            // A value no entry stands for leaves the list's index as it was.
            const qsizetype i = values.indexOf(text);
            if (i >= 0)
                list->setCurrentIndex(int(i));
        });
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
            group->addButton(option, i);
            l->addWidget(option);
            m_controls.insert(option->objectName(), option);
        }
        l->addStretch();
        connect(group, &QButtonGroup::idToggled, value, [value, values](int i, bool on) {
            // Only the option turned on writes the box; the one turned off by the exclusive group
            // is ignored.
            if (on && i < values.size())
                setTextAndReact(value, values.at(i));
        });
        connect(value, &QLineEdit::textChanged, group, [group, values](const QString &text) {
            const qsizetype i = values.indexOf(text);
            if (i >= 0) {
                group->button(int(i))->setChecked(true);
                return;
            }
            // A value no option stands for leaves none selected.
            group->setExclusive(false);
            // An exclusive group will not uncheck its checked button, so exclusivity is lifted
            // while all are cleared and restored after.
            for (QAbstractButton *b : group->buttons())
                b->setChecked(false);
            group->setExclusive(true);
        });
        shown = row;
        break;
    }
    case ChoiceStyle::Check: {
        auto *check = new QCheckBox(f.items.value(0));
        check->setObjectName(f.widgetName);
        // Index 0 of values stands for unchecked and index 1 for checked.
        connect(check, &QCheckBox::toggled, value,
                [value, values](bool on) { setTextAndReact(value, values.value(on ? 1 : 0)); });
        connect(value, &QLineEdit::textChanged, check, [check, values](const QString &text) {
            const qsizetype i = values.indexOf(text);
            if (i >= 0) {
                // The blocker stops toggled from firing, so mirroring the box does not write it
                // again.
                QSignalBlocker block(check);
                check->setChecked(i == 1);
            }
        });
        shown = check;
        break;
    }
    }
    if (!f.widgetName.isEmpty())
        m_controls.insert(f.widgetName, shown);
    // The start value selects its control (or none).
    setTextAndReact(value, f.defaultText);
    return shown;
}

void ModulePage::addHidden(const QString &name, const QString &text, bool multiLine)
{
    if (name.isEmpty() || m_boxes.contains(name))
        return;
    QWidget *w;
    if (multiLine) {
        auto *e = new QPlainTextEdit(this);
        e->setPlainText(text);
        // A multi-line hidden box records its start text in m_exact; any later change made while
        // m_settingExact is not set drops that record.
        e->setProperty("exactText", true);
        m_exact.insert(name, text);
        connect(e, &QPlainTextEdit::textChanged, this, [this, name] {
            if (!m_settingExact)
                m_exact.remove(name);
        });
        w = e;
    } else {
        w = lineBox(text, this);
    }
    w->setObjectName(name);
    w->hide();
    m_boxes.insert(name, w);
}

QWidget *ModulePage::buildTabPreview()
{
    const TabPreview &tp = m_module.tabPreview;
    m_browser = viewerBrowser(tp.browser, this);
    m_browser->setMinimumHeight(160);

    // The browser, with the cover frame over it until the first generate.
    auto *place = new QWidget;
    auto *grid = new QGridLayout(place);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_browser, 0, 0);
    if (!tp.cover.isEmpty()) {
        // The cover shares the browser's grid cell and is raised over it; it is kept in m_cover.
        auto *cover = new QGroupBox(tp.cover);
        grid->addWidget(cover, 0, 0);
        cover->raise();
        m_cover = cover;
    }
    if (!tp.note.isEmpty()) {
        auto *note = new QLabel(tp.note);
        note->setWordWrap(true);
        grid->addWidget(note, 1, 0);
    }

    // Into the module's own frame of that name, or a frame of its own.
    QWidget *frame = m_controls.value(tp.frame);
    // A frame made by buildGroups has a QVBoxLayout as its layout; with no group box of that name
    // a new frame is made and registered, and only that new frame is returned for placing.
    if (auto *box = qobject_cast<QGroupBox *>(frame)) {
        qobject_cast<QVBoxLayout *>(box->layout())->addWidget(place, 1);
        m_browserFrame = box;
    } else {
        auto *own = new QGroupBox;
        own->setObjectName(tp.frame);
        auto *l = new QVBoxLayout(own);
        l->addWidget(place);
        m_controls.insert(tp.frame, own);
        m_browserFrame = own;
    }

    QWidget *result = m_browserFrame->parent() ? nullptr : m_browserFrame;
    if (!tp.codeFrame.isEmpty()) {
        // The code and the browser take turns in one place.
        auto *codeFrame = new QGroupBox;
        codeFrame->setObjectName(tp.codeFrame);
        auto *l = new QVBoxLayout(codeFrame);
        l->addWidget(m_code);
        // The code frame starts hidden; the browser frame joins it only when it is new, otherwise
        // it stays where its group put it.
        codeFrame->hide();
        m_controls.insert(tp.codeFrame, codeFrame);
        auto *both = new QWidget;
        auto *bl = new QVBoxLayout(both);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(codeFrame, 1);
        if (result)
            bl->addWidget(m_browserFrame, 1);
        result = both;
    }

    // Until the first preview the browser shows the module's default page,
    // from the page the start-up wrote while it is still there.
    const QString startup = tp.startupFile.isEmpty() ? QString() : WorkFolder::file(tp.startupFile);
    // With no startup file the browser is left unloaded; a missing file gets the default preview
    // with the file's location as base URL, so relative links resolve as if it had loaded.
    if (!startup.isEmpty()) {
        if (QFile::exists(startup))
            m_browser->load(QUrl::fromLocalFile(startup));
        else
            m_browser->setHtml(previewPage(m_module, m_defaults).text, QUrl::fromLocalFile(startup));
    }
    return result;
}

void ModulePage::watch(const QString &name, QWidget *box)
{
    // Only line boxes, plain-text editors and combo boxes are watched; each change reports the
    // box's name to onBoxChanged.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        connect(e, &QLineEdit::textChanged, this, [this, name] { onBoxChanged(name); });
    else if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        connect(e, &QPlainTextEdit::textChanged, this, [this, name] { onBoxChanged(name); });
    else if (auto *c = qobject_cast<QComboBox *>(box))
        connect(c, &QComboBox::currentTextChanged, this, [this, name] { onBoxChanged(name); });
}

void ModulePage::wireReactions()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value() != m_code)
            watch(it.key(), it.value());
    // Derived boxes and rules start from the start texts, as a change would.
    for (const auto &d : m_module.derived)
        setText(d.target, d.rule(text(d.source)));
    // A rule runs at start only when its source box has text; an empty source applies none of its
    // effects, not even its first one.
    for (const auto &r : m_module.rules)
        if (!text(r.source).isEmpty())
            onBoxChanged(r.source);
    if (m_module.follow)
        m_seen = values();
}

void ModulePage::onBoxChanged(const QString &name)
{
    const Field *f = m_module.field(name);
    auto *line = qobject_cast<QLineEdit *>(m_boxes.value(name));
    if (f && f->name == name && line) {
        if (f->normalise) {
            // Setting the cleaned text emits textChanged, which re-enters here with that text and
            // runs the checks and reactions; this call returns so they do not run twice.
            const QString clean = f->normalise(line->text());
            if (clean != line->text()) {
                line->setText(clean); // its own change carries the reactions on
                line->setCursorPosition(int(clean.size()));
                return;
            }
        }
        if (f->linkCheck) {
            line->setValidator(nullptr);
            // Texts under eight characters are not checked yet; a longer one failing the format is
            // replaced by a guidance text, and a TypedLimit of 7 then refuses typing that
            // lengthens it.
            if (line->text().size() >= 8 && !passesLinkFormat(line->text())) {
                dialogs().message(QStringLiteral("请检查你输入的链接格式是否正确！"), QStringLiteral("温馨提示！"));
                line->setText(QStringLiteral("正确的链接格式是http://开头的哦！"));
                line->setValidator(new TypedLimit(line, 7));
                return;
            }
        }
    }
    for (const auto &d : m_module.derived)
        if (d.source == name)
            setText(d.target, d.rule(text(name)));
    for (const auto &r : m_module.rules) {
        if (r.source != name)
            continue;
        const QString value = text(name);
        // Each rule applies its first effect on every change of its source, then every matching
        // case in order, so a later case can undo an earlier one; a case matches by substring or
        // whole text as its contains flag says.
        applyEffect(r.first);
        for (const auto &c : r.cases)
            if (c.contains ? value.contains(c.text) : value == c.text)
                applyEffect(c.effect);
    }
    if (m_module.follow)
        follow(name);
    Q_EMIT boxChanged(name);
}

void ModulePage::follow(const QString &name)
{
    // Example: with m_seen holding 5, setting the box to 5 again does nothing; setting 6 records 6
    // and hands all values to the module's follow, whose results are written back. Those writes
    // re-enter here, record their text in m_seen and stop at m_following, so the arithmetic does
    // not chain.
    const QString now = text(name);
    if (m_seen.value(name) == now)
        return; // set to the text it held: no change
    m_seen.insert(name, now);
    if (m_following)
        return; // a write of the module's own arithmetic
    Values v = values();
    m_module.follow(v, name);
    m_following = true;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (m_boxes.contains(it.key()) && text(it.key()) != it.value())
            setText(it.key(), it.value());
    m_following = false;
}

void ModulePage::applyEffect(const Effect &effect)
{
    // Hides run before shows and disables before enables, so a name listed in both ends shown or
    // enabled.
    for (const auto &n : effect.hide)
        setControlVisible(n, false);
    for (const auto &n : effect.show)
        setControlVisible(n, true);
    for (const auto &n : effect.disable)
        setControlEnabled(n, false);
    for (const auto &n : effect.enable)
        setControlEnabled(n, true);
}

void ModulePage::setControlVisible(const QString &name, bool visible)
{
    // A name may reach a control, a field label and a cover note at once; the cover takes the
    // opposite visibility.
    if (QWidget *w = m_controls.value(name))
        w->setVisible(visible);
    if (QLabel *label = m_labels.value(name))
        label->setVisible(visible);
    if (QWidget *cover = m_covers.value(name))
        cover->setVisible(!visible);
}

void ModulePage::setControlEnabled(const QString &name, bool enabled)
{
    if (QWidget *w = m_controls.value(name))
        w->setEnabled(enabled);
}

} // namespace lanqi
