#pragma once
// Keeps a page's widgets and its form model in step. An edit of a widget goes
// to the model; every change the model reports (a box's text, a control shown,
// hidden, enabled or disabled, a choice, a swatch, a typing limit) goes to the
// widgets; what the user must be told is shown through the dialog seam. No
// rule lives here: the model decides, the widgets show.
#include "engine/formmodel.h"

#include <QHash>
#include <QObject>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace lanqi {

class Swatch;

class PageBinder : public QObject {
    Q_OBJECT
public:
    PageBinder(FormModel &model, QObject *parent);

    // A box showing the model's text of a box and sending its edits there.
    void bindLine(const QString &box, QLineEdit *edit);
    // crlf: a line break typed into the box is CR LF, as the data file writes it.
    void bindText(const QString &box, QPlainTextEdit *edit, bool crlf);
    // A drop-down list whose text is the value; a text that is none of its
    // items is shown as read.
    void bindCombo(const QString &box, QComboBox *combo);
    // The visible control of a choice: picking an entry, an option or the check
    // box sets the choice's value; the model's choice shows on it.
    void bindList(const QString &field, QComboBox *list, const QStringList &values);
    void bindOptions(const QString &field, QButtonGroup *group, const QStringList &values);
    void bindCheck(const QString &field, QCheckBox *check, const QStringList &values);
    // A swatch showing the colour of a colour field; a click opens the colour
    // chooser and a chosen colour goes into the field's decimal box, after
    // which afterPick runs.
    void bindSwatch(const QString &field, Swatch *swatch, std::function<void()> afterPick);
    // A control the rules show, hide, enable or disable, with its caption and
    // the note that covers its place while it is hidden.
    void bindControl(const QString &name, QWidget *control);
    void bindCaption(const QString &name, QLabel *caption);
    void bindCover(const QString &name, QWidget *cover);

    // Shows the model's whole state on the bound widgets; once, after the
    // page's widgets all have their parents.
    void showAll();

    QWidget *boxWidget(const QString &box) const { return m_boxes.value(box); }

Q_SIGNALS:
    // The user is about to change a box, and has changed it (the model has
    // reacted).
    void aboutToEdit(const QString &box);
    void edited(const QString &box);

private:
    void edit(const QString &box, const QString &text);
    void showText(const QString &box, const QString &text);
    void showVisible(const QString &name, bool visible);
    void showEnabled(const QString &name, bool enabled);
    void showLimit(const QString &box, int limit);
    void showChosen(const QString &field, int index);
    void showSwatch(const QString &field, qint32 colour);

    FormModel &m_model;
    QHash<QString, QWidget *> m_boxes;
    QHash<QString, bool> m_crlf;
    QHash<QString, std::function<void(int)>> m_choices;
    QHash<QString, Swatch *> m_swatches;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_captions;
    QHash<QString, QWidget *> m_covers;
    // Set while the model's text is written into a widget: the widget's own
    // change signal is then no edit.
    bool m_showing = false;
};

} // namespace lanqi
