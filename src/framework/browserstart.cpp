#include "framework/browserstart.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace lanqi {

namespace {

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> start;
};

bool g_held = false;
std::function<bool()> g_prepare;
int g_hold = 0; // which hold is in force: a later window's hold replaces an earlier one

QList<Waiting> &waiting()
{
    static QList<Waiting> list;
    return list;
}

void release()
{
    if (auto prepare = std::exchange(g_prepare, nullptr); prepare && !prepare())
        return;
    g_held = false;
    // A start may ask for another browser; that one starts at once.
    const QList<Waiting> due = std::exchange(waiting(), {});
    for (const auto &w : due)
        if (w.context)
            w.start();
}

// Watches the window for its first paint. The paint event comes before the
// picture is handed to the screen, so the release waits for the event loop.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *window, int hold)
        : QObject(window)
        , m_hold(hold)
    {
        window->installEventFilter(this);
    }
    ~FirstPaint() override
    {
        // A window that goes before it was ever painted takes its waiting
        // pages with it and holds nothing back any more.
        if (m_hold == g_hold && g_held) {
            g_held = false;
            waiting().clear();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (m_hold == g_hold)
                    release();
                deleteLater();
            });
        }
        return false;
    }

private:
    int m_hold;
};

} // namespace

void holdBrowsersUntilPainted(QWidget *window)
{
    g_held = true;
    new FirstPaint(window, ++g_hold);
}

void whenBrowsersMayStart(QObject *context, std::function<void()> start)
{
    if (!g_held) {
        start();
        return;
    }
    waiting().append({context, std::move(start)});
}

bool browsersMayStart() { return !g_held; }

void beforeBrowsersStart(std::function<bool()> prepare) { g_prepare = std::move(prepare); }

} // namespace lanqi
