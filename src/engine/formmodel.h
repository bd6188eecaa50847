#pragma once
// The form of one module without widgets: the text of every box, hidden ones
// included, and everything a change of a box causes. The window binds its
// widgets to it; the command line, batch generation and recovery drive it
// directly, so that the same input gives the same code everywhere.
//
// A change runs its reactions in the order typing gives them:
//   1. the box's own clean-up: its length limit, its normalising rule;
//   2. the link check of picture addresses (a hint replaces a text that is no
//      address, the user is told, and typing is limited until the next change);
//   3. a colour's decimal box brings its #RRGGBB box and swatch along;
//   4. a choice shows the option its value stands for;
//   5. boxes derived from the box follow it;
//   6. the rules that show, hide, enable and disable controls;
//   7. the module's own arithmetic (follow), when the text really changed.
// Setting a box to the text it holds runs 1–6 again, as setting the text of a
// box did in the original forms: partners that disagreed are brought along.
#include "engine/module.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

namespace lanqi {

// What a user must be told after a change. The window shows it as a message
// box; the command line prints it and stops.
struct Notice {
    QString text;
    QString title;
    QString box;          // the box whose change raised it
    bool refused = false; // the box did not take the text it was given
};

// Everything the form holds, as a value: texts, the state of the controls the
// rules name, and what the module's arithmetic last saw.
struct FormState {
    Values texts;
    QHash<QString, bool> visible;
    QHash<QString, bool> enabled;
    QHash<QString, int> limits; // typed-length limits of boxes after a refused link
    QHash<QString, int> chosen; // option shown for a choice, -1 none
    QHash<QString, qint32> swatches;
    Values seen;
    bool operator==(const FormState &) const = default;
};

class FormModel : public QObject {
    Q_OBJECT
public:
    // The start state: every box at its start text, the derived boxes and the
    // rules run from it, as the page stands when it first shows.
    explicit FormModel(const Module &module, QObject *parent = nullptr);

    const Module &module() const { return m_module; }
    const Values &values() const { return m_state.texts; }
    QString text(const QString &name) const { return m_state.texts.value(name); }
    bool hasBox(const QString &name) const { return m_state.texts.contains(name); }

    // Sets a box's text as typing would and runs every reaction. A name that
    // is no box of the form changes nothing.
    void setText(const QString &name, const QString &text);

    // Controls named by the descriptor and its rules: fields (with their
    // captions), frames, buttons.
    bool isVisible(const QString &control) const { return m_state.visible.value(control, true); }
    bool isEnabled(const QString &control) const { return m_state.enabled.value(control, true); }
    QStringList controls() const;
    // Characters a box takes by typing, 0 for no limit.
    int typedLimit(const QString &box) const { return m_state.limits.value(box, 0); }
    // The option a choice shows (an index into its captions), -1 for none.
    int chosen(const QString &field) const { return m_state.chosen.value(field, -1); }
    // The colour a colour field's swatch shows, if any.
    std::optional<qint32> swatch(const QString &field) const;

    // Notices raised since the last call, oldest first.
    QList<Notice> takeNotices();

    const FormState &state() const { return m_state; }
    // Puts a whole state back (an undo, a draft, a try of recovery), telling
    // the watchers of every box and control that differs. No reaction runs.
    void setState(const FormState &state);

Q_SIGNALS:
    void textChanged(const QString &box, const QString &text);
    void visibleChanged(const QString &control, bool visible);
    void enabledChanged(const QString &control, bool enabled);
    void limitChanged(const QString &box, int limit);
    void chosenChanged(const QString &field, int index);
    void swatchChanged(const QString &field, qint32 colour);
    // After the outermost change that raised it, so that a window showing it
    // finds every box already in its new state.
    void told(const Notice &notice);

private:
    void change(const QString &name, const QString &text);
    void react(const QString &name);
    void store(const QString &name, const QString &text);
    void applyEffect(const Effect &effect);
    void setVisible(const QString &control, bool visible);
    void setEnabled(const QString &control, bool enabled);
    void setLimit(const QString &box, int limit);
    void setChosen(const QString &field, int index);
    void setSwatch(const QString &field, qint32 colour);
    void follow(const QString &name);

    const Module &m_module;
    FormState m_state;
    QList<Notice> m_notices;
    QList<Notice> m_untold;
    int m_depth = 0;
    bool m_following = false;
};

// The module's start texts: every box, colour #RRGGBB boxes and derived boxes
// included.
Values defaultValues(const Module &module);

} // namespace lanqi
