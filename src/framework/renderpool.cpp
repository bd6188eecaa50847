#include "framework/renderpool.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "core/workfolder.h"
#include "framework/renderservice.h"
#include "render/render_window.h"

#include <QFile>
#include <QThread>
#include <QTimer>

namespace lanqi {

struct RenderPool::Slot {
    int index = 0;
    std::unique_ptr<RenderWindow> window;
    QTimer timer;
    Done done; // empty while the browser is free
    QString pagePath() const { return WorkFolder::file(QStringLiteral("批量生成-%1.htm").arg(index + 1)); }
};

RenderPool::RenderPool(int jobs, QObject *parent)
    : QObject(parent)
    , m_jobs(std::max(1, jobs))
{ }

RenderPool::~RenderPool() { abandon(); }

int RenderPool::defaultJobs() { return std::max(1, QThread::idealThreadCount()); }

int RenderPool::busy() const
{
    int n = 0;
    for (const auto &slot : m_slots)
        n += slot->done ? 1 : 0;
    return n;
}

RenderPool::Slot &RenderPool::freeSlot()
{
    for (const auto &slot : m_slots)
        if (!slot->done)
            return *slot;
    auto slot = std::make_shared<Slot>();
    slot->index = int(m_slots.size());
    slot->window.reset(makeRenderWindow());
    slot->timer.setSingleShot(true);
    slot->timer.setInterval(TimeoutMs);
    // The answers hold the slot weakly: one that arrives after abandon() has
    // nothing left to answer.
    const std::weak_ptr<Slot> weak = slot;
    RenderWindow *window = slot->window.get();
    connect(&slot->timer, &QTimer::timeout, this, [this, weak] {
        if (const auto s = weak.lock())
            finish(*s, {QImage(), QStringLiteral("无法渲染页面：%1").arg(s->pagePath()), {}, false});
    });
    connect(window, &RenderWindow::pageCompleted, this, [weak] {
        if (const auto s = weak.lock(); s && s->done)
            s->window->captureAsync();
    });
    // Queued, so done never runs inside the browser's own signals.
    connect(
        window, &RenderWindow::pageFailed, this,
        [this, weak](const QString &message) {
            if (const auto s = weak.lock(); s && s->done)
                finish(*s, {QImage(), message, {}, false});
        },
        Qt::QueuedConnection);
    connect(
        window, &RenderWindow::captured, this,
        [this, weak](const QImage &picture) {
            const auto s = weak.lock();
            if (!s || !s->done)
                return;
            Result result{picture, s->window->errorMessage(), s->window->unloadedAddresses(),
                          s->window->loadTimedOut()};
            if (picture.isNull() && result.error.isEmpty())
                result.error = QStringLiteral("无法渲染页面：%1").arg(s->pagePath());
            finish(*s, result);
        },
        Qt::QueuedConnection);
    m_slots.append(slot);
    return *slot;
}

bool RenderPool::render(const QString &page, Done done)
{
    if (!hasFreeBrowser())
        return false;
    Slot &slot = freeSlot();
    slot.done = std::move(done);
    // A file of its own for each browser: the clean-up timer may remove the
    // preview file at any moment, and the browsers must not share one.
    const QString path = slot.pagePath();
    QFile::remove(path);
    if (!writeTextFile(path, page)) {
        const Result failed{QImage(), cannotWriteMessage(path, lastSaveError()), {}, false};
        std::weak_ptr<Slot> weak;
        for (const auto &s : m_slots)
            if (s.get() == &slot)
                weak = s;
        QTimer::singleShot(0, this, [this, weak, failed] {
            if (const auto s = weak.lock())
                finish(*s, failed);
        });
        return true;
    }
    slot.timer.start();
    slot.window->navigate(path);
    return true;
}

void RenderPool::finish(Slot &slot, Result result)
{
    slot.timer.stop();
    if (auto done = std::exchange(slot.done, nullptr))
        done(result);
}

void RenderPool::abandon()
{
    // The browsers go with what they were loading or capturing.
    for (const auto &slot : std::exchange(m_slots, {}))
        QFile::remove(slot->pagePath());
}

} // namespace lanqi
