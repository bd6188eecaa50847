#include "framework/renderpool.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/renderservice.h"
#include "framework/renderworker.h"
#include "render/image_files.h"
#include "render/render_window.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace lanqi {

namespace {

// A worker told to end finishes the line it is writing; one that has not
// gone by then is stopped.
constexpr int kWorkerEndMs = 2000;

// Pages a worker holds at once: the one it renders and the next.
constexpr int kWorkerDepth = 2;

void endWorker(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->closeWriteChannel();
    if (!process->waitForFinished(kWorkerEndMs)) {
        process->kill();
        process->waitForFinished(kWorkerEndMs);
    }
}

} // namespace

struct RenderPool::Slot {
    int index = 0;
    int number = 0; // in the page's file name
    std::unique_ptr<RenderWindow> window;
    std::unique_ptr<QProcess> worker;
    QTimer timer; // the time the first page of the queue has had
    struct Pending {
        quint64 id = 0;
        Job job;
        Done done;
        bool answered = false; // its answer is on its way to done
    };
    // Answered in this order: the first is under way, a worker has the
    // rest waiting behind it.
    QList<Pending> queue;
    // Of the queue, how many the browser or worker has been given.
    qsizetype sent = 0;
    // The answered pages, which lead the queue.
    qsizetype heard() const
    {
        return std::find_if(queue.cbegin(), queue.cend(), [](const Pending &p) { return !p.answered; })
               - queue.cbegin();
    }
    // The page the browser or worker is rendering, if any.
    Pending *underWay() { return heard() < sent ? &queue[heard()] : nullptr; }
    int depth() const { return worker ? kWorkerDepth : 1; }
    QString pagePath() const { return WorkFolder::file(QStringLiteral("批量生成-%1.htm").arg(number)); }
    QString failed() const { return QStringLiteral("无法渲染页面：%1").arg(pagePath()); }
    ~Slot() { endWorker(worker.get()); }
};

RenderPool::RenderPool(int jobs, int firstSlot, QObject *parent)
    : QObject(parent)
    , m_jobs(std::max(1, jobs))
    , m_firstSlot(firstSlot)
{ }

RenderPool::~RenderPool() { abandon(); }

int RenderPool::defaultJobs() { return std::max(1, QThread::idealThreadCount()); }

int RenderPool::busy() const
{
    int n = 0;
    for (const auto &slot : m_slots)
        n += int(slot->queue.size());
    return n;
}

bool RenderPool::hasRoom() const
{
    return m_slots.size() < m_jobs
           || std::any_of(m_slots.cbegin(), m_slots.cend(), [](const auto &s) { return s->queue.size() < s->depth(); });
}

bool RenderPool::usesWorkers() const
{
    // Every browser of a run with several: our own process then only hands
    // out pages and hears the answers, without a browser of its own keeping
    // the workers waiting while it draws or writes; and a run's pictures all
    // come from engines set up alike.
    return m_jobs >= 2 && !renderWorkerProgram().isEmpty();
}

RenderPool::Slot *RenderPool::slotWithRoom()
{
    // An idle browser first, then a new one, and only then the queue of a
    // busy worker.
    for (const auto &slot : m_slots)
        if (slot->queue.isEmpty())
            return slot.get();
    if (m_slots.size() >= m_jobs) {
        for (const auto &slot : m_slots)
            if (slot->queue.size() < slot->depth())
                return slot.get();
        return nullptr;
    }
    auto slot = std::make_shared<Slot>();
    slot->index = int(m_slots.size());
    slot->number = m_firstSlot + slot->index + 1;
    slot->timer.setSingleShot(true);
    slot->timer.setInterval(TimeoutMs);
    // The answers hold the slot weakly: one that arrives after abandon() has
    // nothing left to answer.
    const std::weak_ptr<Slot> weak = slot;
    connect(&slot->timer, &QTimer::timeout, this, [this, weak] {
        if (const auto s = weak.lock()) {
            // A worker that does not answer in time may never answer: it is
            // stopped, and started afresh with the next page.
            endWorker(s->worker.get());
            if (!s->queue.isEmpty())
                finish(*s, s->queue.first().id, {QImage(), s->failed(), {}, false});
        }
    });
    if (usesWorkers())
        makeWorker(slot);
    else
        makeBrowser(slot);
    m_slots.append(slot);
    return slot.get();
}

void RenderPool::makeBrowser(const std::shared_ptr<Slot> &slot)
{
    slot->window.reset(makeRenderWindow());
    // The next page follows at once, and the pool goes with the batch: the
    // page is left until then instead of a blank one loaded in between.
    slot->window->setBlankAfterCapture(false);
    const std::weak_ptr<Slot> weak = slot;
    RenderWindow *window = slot->window.get();
    connect(window, &RenderWindow::pageCompleted, this, [weak] {
        if (const auto s = weak.lock(); s && !s->queue.isEmpty())
            s->window->captureAsync();
    });
    // Queued, so done never runs inside the browser's own signals.
    connect(
        window, &RenderWindow::pageFailed, this,
        [this, weak](const QString &message) {
            if (const auto s = weak.lock(); s && !s->queue.isEmpty())
                finish(*s, s->queue.first().id, {QImage(), message, {}, false});
        },
        Qt::QueuedConnection);
    connect(
        window, &RenderWindow::captured, this,
        [this, weak](const QImage &picture) {
            const auto s = weak.lock();
            if (!s || s->queue.isEmpty())
                return;
            const Job &job = s->queue.first().job;
            Result result{picture, s->window->errorMessage(), s->window->unloadedAddresses(),
                          s->window->loadTimedOut()};
            if (picture.isNull() && result.error.isEmpty())
                result.error = s->failed();
            SaveError saveError;
            if (!picture.isNull() && !job.saveTo.isEmpty() && !saveJpg(picture, job.saveTo, job.quality, &saveError))
                result.error = cannotWriteMessage(job.saveTo, saveError);
            finish(*s, s->queue.first().id, result);
        },
        Qt::QueuedConnection);
}

void RenderPool::makeWorker(const std::shared_ptr<Slot> &slot)
{
    // Made now, started with its first job.
    slot->worker = std::make_unique<QProcess>();
    QProcess *process = slot->worker.get();
    process->setProgram(renderWorkerProgram());
    process->setArguments({QStringLiteral("--render-worker"), QString::number(slot->number - 1),
                           QStringLiteral("--settings"), Settings::file(), QStringLiteral("--work-dir"),
                           WorkFolder::path()});
    // The engine's own complaints reach whoever reads ours.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::weak_ptr<Slot> weak = slot;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, weak] {
        const auto s = weak.lock();
        if (!s || !s->worker)
            return;
        while (s->worker->canReadLine()) {
            const QByteArray line = s->worker->readLine();
            // The worker answers its pages in the order it was given them.
            Slot::Pending *next = s->underWay();
            if (!next)
                continue;
            next->answered = true;
            auto result = decodeRenderResult(line);
            if (!result)
                result = Result{QImage(), s->failed(), {}, false};
            finishLater(*s, next->id, *result);
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, weak](QProcess::ProcessError error) {
        const auto s = weak.lock();
        if (!s || !s->worker || s->queue.isEmpty())
            return;
        if (error == QProcess::FailedToStart) {
            // No worker to be had (the program moved, no memory for another
            // process): this browser renders in our own process from now on,
            // its pages one after the other.
            s->worker.release()->deleteLater();
            makeBrowser(s);
            s->sent = 0;
            start(*s);
        }
    });
    connect(process, &QProcess::finished, this, [this, weak] {
        const auto s = weak.lock();
        if (!s || !s->worker)
            return;
        // The page under way fails; the worker is started afresh with the
        // pages that waited behind it.
        Slot::Pending *running = s->underWay();
        if (!running)
            return;
        running->answered = true;
        finishLater(*s, running->id, {QImage(), s->failed() + QStringLiteral("\n渲染进程意外退出。"), {}, false});
    });
}

bool RenderPool::render(const Job &job, Done done)
{
    Slot *slot = slotWithRoom();
    if (!slot)
        return false;
    slot->queue.append({++m_lastId, job, std::move(done)});
    start(*slot);
    return true;
}

void RenderPool::start(Slot &slot)
{
    if (slot.queue.isEmpty())
        return;
    if (!slot.timer.isActive())
        slot.timer.start();
    if (slot.worker) {
        if (slot.worker->state() == QProcess::NotRunning) {
            // A new process gets what the last one left unanswered.
            slot.sent = slot.heard();
            if (slot.sent == slot.queue.size())
                return;
            slot.worker->start();
        }
        // A worker that could not start may have handed its pages to a
        // browser of ours already.
        if (slot.worker)
            for (; slot.sent < slot.queue.size(); ++slot.sent)
                slot.worker->write(encodeRenderJob(slot.queue[slot.sent].job) + '\n');
        return;
    }
    // One page at a time, once the answers before it are heard.
    if (slot.sent > 0 || slot.queue.first().answered)
        return;
    slot.sent = 1;
    // A file of its own for each browser: the clean-up timer may remove the
    // preview file at any moment, and the browsers must not share one.
    const QString path = slot.pagePath();
    QFile::remove(path);
    if (!writeTextFile(path, slot.queue.first().job.page, nullptr, Keep::Scratch)) {
        finishLater(slot, slot.queue.first().id, {QImage(), cannotWriteMessage(path, lastSaveError()), {}, false});
        return;
    }
    slot.window->navigate(path);
}

void RenderPool::finishLater(Slot &slot, quint64 id, Result result)
{
    std::weak_ptr<Slot> weak;
    for (const auto &s : m_slots)
        if (s.get() == &slot)
            weak = s;
    QTimer::singleShot(0, this, [this, weak, id, result] {
        if (const auto s = weak.lock())
            finish(*s, id, result);
    });
}

void RenderPool::finish(Slot &slot, quint64 id, Result result)
{
    // An answer for a page already failed (its worker stopped meanwhile) is
    // not heard twice.
    if (slot.queue.isEmpty() || slot.queue.first().id != id)
        return;
    slot.timer.stop();
    const Done done = slot.queue.takeFirst().done;
    slot.sent = std::max<qsizetype>(0, slot.sent - 1);
    // The next page has its own time from now; a browser of ours starts it.
    start(slot);
    done(result);
}

void RenderPool::abandon()
{
    // The browsers go with what they were loading or capturing.
    for (const auto &slot : std::exchange(m_slots, {}))
        QFile::remove(slot->pagePath());
}

} // namespace lanqi
