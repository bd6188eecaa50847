/*
 * Ties the enabled state of followers to a leader's. A Follow object, owned by the leader, filters
 * the leader's events and copies its enabled flag to each follower, once at the start and again on
 * every EnabledChange.
 */
#include "framework/enablealong.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace lanqi {

namespace {

class Follow : public QObject {
public:
    Follow(QWidget *leader, const QList<QWidget *> &followers)
        : QObject(leader)
        , m_leader(leader)
    {
        for (QWidget *w : followers)
            if (w)
                m_followers << w;
        leader->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_leader && event->type() == QEvent::EnabledChange)
            update();
        // Returning false lets the leader handle every event as usual.
        return false;
    }

private:
    void update()
    {
        // Followers held as QPointer drop out once destroyed. One marked busy keeps its own state
        // and only catches up at the leader's next change.
        for (const auto &w : m_followers)
            if (w && !w->property(BusyProperty).toBool())
                w->setEnabled(m_leader->isEnabled());
    }

    QWidget *m_leader;
    QList<QPointer<QWidget>> m_followers;
};

} // namespace

void enableAlong(QWidget *leader, const QList<QWidget *> &followers)
{
    if (leader)
        new Follow(leader, followers);
}

} // namespace lanqi
