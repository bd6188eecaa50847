#pragma once
// Form-wide undo: the form's states before each whole change, to step back
// and forth through. A whole change is everything the form does in one go (an
// import, a smart fill, a form read back from code, a draft put back); a run
// of typing in one box is one change for as long as the same box is typed in.
// Each box's own undo of its characters is the box's; this steps over whole
// changes of the form.
#include "engine/formmodel.h"

#include <QList>
#include <QObject>

namespace lanqi {

class FormHistory : public QObject {
    Q_OBJECT
public:
    explicit FormHistory(FormModel &form, QObject *parent = nullptr);

    // The next change of the form is typing in this box: it joins the run of
    // typing before it when that was in the same box.
    void typing(const QString &box);
    // Ends the change under way: what follows is a change of its own. Changes
    // end by themselves when the event loop next runs.
    void settle();

    bool canUndo() const;
    bool canRedo() const;
    // Puts back the state before the last whole change (after the one undone
    // last); false when there is none.
    bool undo();
    bool redo();

    static constexpr int MaxSteps = 100;

Q_SIGNALS:
    void stepsChanged();

private:
    void changed();
    void restore(const FormState &state);

    FormModel &m_form;
    FormState m_settled; // the form after the last change that ended
    QList<FormState> m_undo;
    QList<FormState> m_redo;
    QString m_typing; // the box of the change under way, if typing
    QString m_run;    // the box the last change typed in
    bool m_open = false;
    bool m_restoring = false;
};

} // namespace lanqi
