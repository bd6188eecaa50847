#include "engine/formhistory.h"

#include <QTimer>

namespace lanqi {

FormHistory::FormHistory(FormModel &form, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_settled(form.state())
{
    // A change shows in the texts; the controls and swatches follow them.
    connect(&form, &FormModel::textChanged, this, &FormHistory::changed);
    connect(&form, &FormModel::swatchChanged, this, &FormHistory::changed);
}

void FormHistory::typing(const QString &box)
{
    if (m_open && m_typing != box)
        settle();
    m_typing = box;
}

void FormHistory::changed()
{
    if (m_restoring || m_open)
        return;
    m_open = true;
    const bool sameRun = !m_typing.isEmpty() && m_typing == m_run;
    if (!sameRun) {
        m_undo << m_settled;
        if (m_undo.size() > MaxSteps)
            m_undo.removeFirst();
    }
    m_redo.clear();
    m_run = m_typing;
    QTimer::singleShot(0, this, &FormHistory::settle);
    Q_EMIT stepsChanged();
}

void FormHistory::settle()
{
    m_typing.clear();
    if (!m_open)
        return;
    m_open = false;
    m_settled = m_form.state();
}

bool FormHistory::canUndo() const
{
    for (const auto &s : m_undo)
        if (!(s == m_form.state()))
            return true;
    return false;
}

bool FormHistory::canRedo() const { return !m_redo.isEmpty(); }

bool FormHistory::undo()
{
    settle();
    // A change that came to nothing (typing undone by the box itself) is no step.
    while (!m_undo.isEmpty() && m_undo.last() == m_form.state())
        m_undo.removeLast();
    if (m_undo.isEmpty())
        return false;
    m_redo << m_form.state();
    restore(m_undo.takeLast());
    return true;
}

bool FormHistory::redo()
{
    settle();
    while (!m_redo.isEmpty() && m_redo.last() == m_form.state())
        m_redo.removeLast();
    if (m_redo.isEmpty())
        return false;
    m_undo << m_form.state();
    restore(m_redo.takeLast());
    return true;
}

void FormHistory::restore(const FormState &state)
{
    m_restoring = true;
    m_form.setState(state);
    m_restoring = false;
    m_settled = state;
    // Typing after a step back starts a change of its own.
    m_run.clear();
    Q_EMIT stepsChanged();
}

} // namespace lanqi
