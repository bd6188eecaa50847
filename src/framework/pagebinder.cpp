#include "framework/pagebinder.h"

#include "framework/colourpair.h"
#include "framework/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QValidator>

namespace lanqi {

namespace {

// A box that, while limited, takes no typing beyond its limit but lets the
// user delete: the limit guards what is typed, not the text already there.
// The box's text already holds the edit when it is validated, so the length
// before the edit is followed separately.
class TypedLimit : public QValidator {
public:
    TypedLimit(QLineEdit *box, int limit)
        : QValidator(box)
        , m_limit(limit)
        , m_before(box->text().size())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text.size(); });
    }
    State validate(QString &input, int &) const override
    {
        return input.size() > m_limit && input.size() > m_before ? Invalid : Acceptable;
    }

private:
    int m_limit;
    qsizetype m_before;
};

} // namespace

PageBinder::PageBinder(FormModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &FormModel::textChanged, this, &PageBinder::showText);
    connect(&model, &FormModel::visibleChanged, this, &PageBinder::showVisible);
    connect(&model, &FormModel::enabledChanged, this, &PageBinder::showEnabled);
    connect(&model, &FormModel::limitChanged, this, &PageBinder::showLimit);
    connect(&model, &FormModel::chosenChanged, this, &PageBinder::showChosen);
    connect(&model, &FormModel::swatchChanged, this, &PageBinder::showSwatch);
    connect(&model, &FormModel::told, this, [](const Notice &n) { dialogs().message(n.text, n.title); });
}

void PageBinder::edit(const QString &box, const QString &text)
{
    if (m_showing)
        return;
    Q_EMIT aboutToEdit(box);
    m_model.setText(box, text);
    // The model may keep the text it held (a clean-up that gives it back):
    // the box then shows that again.
    showText(box, m_model.text(box));
    Q_EMIT edited(box);
}

void PageBinder::bindLine(const QString &box, QLineEdit *edit)
{
    m_boxes.insert(box, edit);
    connect(edit, &QLineEdit::textChanged, this, [this, box](const QString &text) { this->edit(box, text); });
}

void PageBinder::bindText(const QString &box, QPlainTextEdit *edit, bool crlf)
{
    m_boxes.insert(box, edit);
    m_crlf.insert(box, crlf);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, box, edit, crlf] {
        if (m_showing)
            return;
        QString text = edit->toPlainText();
        // A line break typed into a multi-line field is CR LF, as the data
        // file writes it: such a field is written over several lines, and the
        // file is then refused on import rather than read into wrong fields.
        if (crlf)
            text.replace(u'\n', QStringLiteral("\r\n"));
        this->edit(box, text);
    });
}

void PageBinder::bindCombo(const QString &box, QComboBox *combo)
{
    m_boxes.insert(box, combo);
    connect(combo, &QComboBox::currentTextChanged, this, [this, box](const QString &text) { edit(box, text); });
}

void PageBinder::bindList(const QString &field, QComboBox *list, const QStringList &values)
{
    // Only a chosen entry counts; text typed into an editable list does not.
    connect(list, &QComboBox::activated, this, [this, field, values](int i) {
        if (i >= 0 && i < values.size())
            edit(field, values.at(i));
    });
    m_choices.insert(field, [list](int i) {
        if (i >= 0)
            list->setCurrentIndex(i);
    });
}

void PageBinder::bindOptions(const QString &field, QButtonGroup *group, const QStringList &values)
{
    connect(group, &QButtonGroup::idToggled, this, [this, field, values](int i, bool on) {
        if (on && i >= 0 && i < values.size())
            edit(field, values.at(i));
    });
    m_choices.insert(field, [group](int i) {
        if (QAbstractButton *b = group->button(i)) {
            b->setChecked(true);
            return;
        }
        // A value no option stands for leaves none selected.
        group->setExclusive(false);
        for (QAbstractButton *b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
    });
}

void PageBinder::bindCheck(const QString &field, QCheckBox *check, const QStringList &values)
{
    connect(check, &QCheckBox::toggled, this,
            [this, field, values](bool on) { edit(field, values.value(on ? 1 : 0)); });
    m_choices.insert(field, [check](int i) {
        if (i >= 0)
            check->setChecked(i == 1);
    });
}

void PageBinder::bindSwatch(const QString &field, Swatch *swatch, std::function<void()> afterPick)
{
    m_swatches.insert(field, swatch);
    connect(swatch, &Swatch::clicked, this, [this, field, afterPick] {
        const auto n = dialogs().chooseColour();
        if (!n)
            return;
        // Choosing the number the box already holds still brings the swatch
        // and the #RRGGBB box along, which may have disagreed with it.
        edit(field, QString::number(*n));
        if (afterPick)
            afterPick();
    });
}

void PageBinder::bindControl(const QString &name, QWidget *control) { m_controls.insert(name, control); }
void PageBinder::bindCaption(const QString &name, QLabel *caption) { m_captions.insert(name, caption); }
void PageBinder::bindCover(const QString &name, QWidget *cover) { m_covers.insert(name, cover); }

void PageBinder::showAll()
{
    const FormState &s = m_model.state();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        showText(it.key(), s.texts.value(it.key()));
    for (auto it = s.visible.cbegin(); it != s.visible.cend(); ++it)
        showVisible(it.key(), it.value());
    for (auto it = s.enabled.cbegin(); it != s.enabled.cend(); ++it)
        showEnabled(it.key(), it.value());
    for (auto it = s.limits.cbegin(); it != s.limits.cend(); ++it)
        showLimit(it.key(), it.value());
    for (auto it = s.chosen.cbegin(); it != s.chosen.cend(); ++it)
        showChosen(it.key(), it.value());
    for (auto it = s.swatches.cbegin(); it != s.swatches.cend(); ++it)
        showSwatch(it.key(), it.value());
}

void PageBinder::showText(const QString &box, const QString &text)
{
    QWidget *w = m_boxes.value(box);
    if (!w)
        return;
    const QScopedValueRollback showing(m_showing, true);
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (line->text() != text)
            line->setText(text);
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        // A box already showing the text keeps its caret where it is.
        QString shown = edit->toPlainText();
        if (m_crlf.value(box))
            shown.replace(u'\n', QStringLiteral("\r\n"));
        if (shown != text)
            edit->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // A text that is not one of the items is shown and used as read.
        if (combo->findText(text) < 0)
            combo->addItem(text);
        combo->setCurrentText(text);
    }
}

void PageBinder::showVisible(const QString &name, bool visible)
{
    if (QWidget *w = m_controls.value(name))
        w->setVisible(visible);
    if (QLabel *caption = m_captions.value(name))
        caption->setVisible(visible);
    if (QWidget *cover = m_covers.value(name))
        cover->setVisible(!visible);
}

void PageBinder::showEnabled(const QString &name, bool enabled)
{
    if (QWidget *w = m_controls.value(name))
        w->setEnabled(enabled);
}

void PageBinder::showLimit(const QString &box, int limit)
{
    auto *line = qobject_cast<QLineEdit *>(m_boxes.value(box));
    if (!line)
        return;
    const QValidator *old = line->validator();
    if (limit > 0)
        line->setValidator(new TypedLimit(line, limit));
    else if (dynamic_cast<const TypedLimit *>(old))
        line->setValidator(nullptr);
    if (dynamic_cast<const TypedLimit *>(old))
        delete old;
}

void PageBinder::showChosen(const QString &field, int index)
{
    if (const auto show = m_choices.value(field)) {
        const QScopedValueRollback showing(m_showing, true);
        show(index);
    }
}

void PageBinder::showSwatch(const QString &field, qint32 colour)
{
    if (Swatch *s = m_swatches.value(field))
        s->setColourNumber(colour);
}

} // namespace lanqi
