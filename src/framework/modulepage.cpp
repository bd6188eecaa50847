#include "framework/modulepage.h"

#include "core/datafile.h"
#include "framework/boxes.h"
#include "framework/colourpair.h"
#include "framework/dialogs.h"
#include "framework/engine.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace lanqi {

namespace {

QString noteText(const QStringList &paragraphs) { return paragraphs.join(QStringLiteral("\n\n")); }

// A single-line box without Qt's default limit of 32767 characters, which
// would cut a longer value read from a data file without a word.
QLineEdit *lineBox(const QString &text, QWidget *parent = nullptr)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setText(text);
    return edit;
}

} // namespace

ModulePage::ModulePage(const Module &module, QWidget *parent)
    : QWidget(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("page_") + module.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(module.codeBox);
    m_code->setPlainText(module.codeBoxInitial);
    auto *row = new QHBoxLayout;
    for (const auto &b : module.buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(module.buttonName(b.index));
        button->setEnabled(b.enabledAtStart);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { runAction(index); });
        m_buttons.insert(b.index, button);
        if (b.inRow)
            row->addWidget(button);
    }
    row->addStretch();
    m_boxes.insert(module.codeBox, m_code);

    QWidget *groups = buildGroups();
    if (QGridLayout *actions = m_grids.value(module.actionsGroup); actions && module.actionsGroup >= 0) {
        // The code box and its buttons sit inside one of the module's frames.
        m_code->setMinimumHeight(140);
        actions->addWidget(m_code, actions->rowCount(), 0, 1, -1);
        actions->addLayout(row, actions->rowCount(), 0, 1, -1);
    } else if (module.frameActions) {
        m_code->setMaximumHeight(120);
        m_actionsFrame = new QGroupBox(this);
        auto *framed = new QVBoxLayout(m_actionsFrame);
        framed->addWidget(m_code);
        framed->addLayout(row);
        outer->addWidget(m_actionsFrame);
    } else {
        m_code->setMaximumHeight(120);
        outer->addWidget(m_code);
        outer->addLayout(row);
    }
    outer->addWidget(groups, 1);

    addHidden(module.templateBox, templateText(module), true);
    if (!module.workBox.isEmpty())
        addHidden(module.workBox, QString(), true);

    if (module.setup)
        module.setup(*this);
}

QWidget *ModulePage::buildGroups()
{
    auto scrolled = [](QWidget *content) {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        return area;
    };

    QList<QWidget *> pages;
    for (int g = 0; g < m_module.groups.size(); ++g) {
        const Group &group = m_module.groups.at(g);
        auto *content = new QWidget;
        auto *v = new QVBoxLayout(content);
        auto *grid = new QGridLayout;
        m_grids.insert(g, grid);
        v->addLayout(grid);
        int slot = 0;
        for (const auto &f : m_module.fields)
            if (f.group == g)
                addField(grid, slot, group.columns, f);
        if (!group.notes.isEmpty()) {
            auto *note = new QLabel(noteText(group.notes));
            note->setWordWrap(true);
            v->addWidget(note);
        }
        v->addStretch();
        pages.append(content);
    }

    auto *holder = new QWidget(this);
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    if (!m_module.tabControl.isEmpty()) {
        auto *tabs = new QTabWidget(holder);
        tabs->setObjectName(m_module.tabControl);
        for (int g = 0; g < pages.size(); ++g)
            tabs->addTab(scrolled(pages.at(g)), m_module.groups.at(g).caption);
        v->addWidget(tabs, 1);
    } else if (!pages.isEmpty()) {
        auto *frames = new QWidget;
        auto *fv = new QVBoxLayout(frames);
        for (int g = 0; g < pages.size(); ++g) {
            auto *box = new QGroupBox(m_module.groups.at(g).caption);
            box->setObjectName(m_module.groups.at(g).objectName);
            auto *bl = new QVBoxLayout(box);
            bl->addWidget(pages.at(g));
            fv->addWidget(box);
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
    if (f.kind == FieldKind::Hidden) {
        addHidden(f.name, f.defaultText, false);
        return;
    }
    const int row = slot / columns;
    const int col = (slot % columns) * 4;
    ++slot;
    auto *label = new QLabel(f.label);
    grid->addWidget(label, row, col);
    QWidget *editor = makeBox(f);
    grid->addWidget(editor, row, col + 1);
    int next = col + 2;
    if (!f.hint.isEmpty())
        grid->addWidget(new QLabel(f.hint), row, next++);
    if (f.sideButton >= 0)
        if (QPushButton *b = m_buttons.value(f.sideButton))
            grid->addWidget(b, row, next);
}

QWidget *ModulePage::makeBox(const Field &f)
{
    switch (f.kind) {
    case FieldKind::Colour: {
        auto *decimal = lineBox(f.defaultText, this);
        decimal->setObjectName(f.name);
        decimal->hide();
        auto *hex = lineBox(QString(), this);
        hex->setObjectName(f.hexName);
        hex->hide();
        hex->setText(defaultValues(m_module).value(f.hexName));
        auto *swatch = new Swatch;
        swatch->setObjectName(f.swatchName);
        swatch->setFixedSize(48, 20);
        swatch->setCursor(Qt::PointingHandCursor);
        bindColourPair(decimal, hex, swatch);
        m_boxes.insert(f.name, decimal);
        m_boxes.insert(f.hexName, hex);
        return swatch;
    }
    case FieldKind::Combo: {
        auto *combo = new QComboBox;
        combo->setObjectName(f.name);
        combo->addItems(f.items);
        combo->setCurrentText(f.defaultText);
        m_boxes.insert(f.name, combo);
        return combo;
    }
    case FieldKind::MultiLine: {
        auto *edit = new QPlainTextEdit(f.defaultText);
        edit->setObjectName(f.name);
        edit->setMaximumHeight(60);
        m_boxes.insert(f.name, edit);
        return edit;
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
        m_boxes.insert(f.name, edit);
        return edit;
    }
    }
}

void ModulePage::addHidden(const QString &name, const QString &text, bool multiLine)
{
    if (name.isEmpty())
        return;
    QWidget *w;
    if (multiLine) {
        auto *e = new QPlainTextEdit(this);
        e->setPlainText(text);
        w = e;
    } else {
        w = lineBox(text, this);
    }
    w->setObjectName(name);
    w->hide();
    m_boxes.insert(name, w);
}

QString ModulePage::text(const QString &name) const
{
    QWidget *w = m_boxes.value(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        QString text = e->toPlainText();
        // A line break typed into a multi-line field is CR LF, as the data
        // file writes it: such a field is written over several lines, and the
        // file is then refused on import rather than read into wrong fields.
        if (const Field *f = m_module.field(name); f && f->kind == FieldKind::MultiLine)
            text.replace(u'\n', QStringLiteral("\r\n"));
        return text;
    }
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

void ModulePage::setText(const QString &name, const QString &text)
{
    QWidget *w = m_boxes.value(name);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        setTextAndReact(e, text);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        e->setPlainText(text);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A text that is not one of the items is shown and used as read.
        if (c->findText(text) < 0)
            c->addItem(text);
        c->setCurrentText(text);
    }
}

Values ModulePage::values() const
{
    Values v;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        v.insert(it.key(), text(it.key()));
    return v;
}

void ModulePage::runAction(int index)
{
    const Button *b = m_module.button(index);
    if (!b)
        return;
    switch (b->action) {
    case Action::Preview: preview(); break;
    case Action::Generate: generate(); break;
    case Action::Copy: copy(); break;
    case Action::Import: importData(); break;
    case Action::Export: exportData(); break;
    case Action::Custom:
        if (b->run)
            b->run(*this);
        break;
    }
}

void ModulePage::showOutcomeError(const Outcome &o)
{
    dialogs().message(o.error, o.errorTitle);
}

void ModulePage::setWorkText(const QString &text, bool shared)
{
    QWidget *w = shared ? nullptr : m_boxes.value(m_module.workBox);
    if (!w && shell() && shell()->mainWindow())
        w = shell()->mainWindow()->findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox1(1)"));
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        e->setPlainText(text);
}

void ModulePage::preview()
{
    Outcome page;
    if (m_module.substituteBeforeSkeleton) {
        // The module's work box holds its substituted code, complete or not; the
        // page around it is built in the shared work box.
        const Outcome code = generateCode(m_module, values());
        setWorkText(code.text);
        if (!code.ok()) {
            showOutcomeError(code);
            return;
        }
        page = Outcome{pageWithCode(code.text), {}, {}};
        setWorkText(page.text, true);
    } else {
        page = previewPage(m_module, values());
        setWorkText(page.text);
        if (!page.ok()) {
            showOutcomeError(page);
            return;
        }
    }
    if (m_module.previewSize.isValid()) {
        closePreviewWindows();
        previewWindow(m_module.previewWindow)->setFixedClientSize(m_module.previewSize);
    }
    if (!showPreview(page.text, m_module.previewWindow)) {
        dialogs().message(QStringLiteral("无法写入预览文件：") + previewFilePath(), QStringLiteral("温馨提示！"));
        return;
    }
    if (m_module.previewArmsTimer && shell())
        shell()->armCleanupTimer();
}

void ModulePage::generate()
{
    const Outcome code = generateCode(m_module, values());
    setWorkText(code.text);
    if (!code.ok()) {
        showOutcomeError(code);
        return;
    }
    m_code->setPlainText(code.text);
    for (const auto &b : m_module.buttons)
        if (b.action == Action::Copy)
            m_buttons.value(b.index)->setEnabled(true);
    dialogs().message(m_module.generatedMessage, QStringLiteral("恭喜"));
}

void ModulePage::copy()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_code->toPlainText());
    dialogs().message(m_module.copiedMessage, QStringLiteral("恭喜"));
}

void ModulePage::exportData()
{
    MainWindowLock lock;
    const QString path = saveDataFile(QStringLiteral("保存文件"));
    if (path.isEmpty())
        return;
    if (shell())
        shell()->setExportPath(path);
    if (!writeDataFile(path, exportLines(m_module, values())))
        dialogs().message(QStringLiteral("无法写入文件：") + path, QStringLiteral("温馨提示！"));
}

void ModulePage::importData()
{
    MainWindowLock lock;
    const QString path = openDataFile(QStringLiteral("打开文件"));
    if (path.isEmpty())
        return;
    if (shell())
        shell()->setImportPath(path);
    Values read = values();
    switch (importFile(m_module, read, path)) {
    case ImportStatus::Refused:
        dialogs().message(m_module.refusal, QStringLiteral("温馨提示！"));
        return;
    case ImportStatus::Unreadable:
        dialogs().message(QStringLiteral("无法读取文件：") + path, QStringLiteral("温馨提示！"));
        return;
    case ImportStatus::Ok:
        break;
    }
    // Line by line, in file order, so each box's change reaction runs as typing would.
    for (const auto &name : m_module.lines)
        setText(name, read.value(name));
}

} // namespace lanqi
