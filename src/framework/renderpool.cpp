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

namespace lanqi {

namespace {

// A worker told to end finishes the line it is writing; one that has not
// gone by then is stopped.
constexpr int kWorkerEndMs = 2000;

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
    QTimer timer;
    Job job;
    Done done; // empty while the browser is free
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
        n += slot->done ? 1 : 0;
    return n;
}

bool RenderPool::usesWorkers() const
{
    // Every browser of a run with several: our own process then only hands
    // out pages and hears the answers, without a browser of its own keeping
    // the workers waiting while it draws or writes; and a run's pictures all
    // come from engines set up alike.
    return m_jobs >= 2 && !renderWorkerProgram().isEmpty();
}

RenderPool::Slot &RenderPool::freeSlot()
{
    for (const auto &slot : m_slots)
        if (!slot->done)
            return *slot;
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
            finish(*s, {QImage(), s->failed(), {}, false});
        }
    });
    if (usesWorkers())
        makeWorker(slot);
    else
        makeBrowser(slot);
    m_slots.append(slot);
    return *slot;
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
                result.error = s->failed();
            SaveError saveError;
            if (!picture.isNull() && !s->job.saveTo.isEmpty()
                && !saveJpg(picture, s->job.saveTo, s->job.quality, &saveError))
                result.error = cannotWriteMessage(s->job.saveTo, saveError);
            finish(*s, result);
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
            if (!s->done)
                continue;
            auto result = decodeRenderResult(line);
            if (!result)
                result = Result{QImage(), s->failed(), {}, false};
            finishLater(*s, *result);
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, weak](QProcess::ProcessError error) {
        const auto s = weak.lock();
        if (!s || !s->worker || !s->done)
            return;
        if (error == QProcess::FailedToStart) {
            // No worker to be had (the program moved, no memory for another
            // process): this browser renders in our own process from now on.
            s->worker.release()->deleteLater();
            makeBrowser(s);
            start(*s);
        }
    });
    connect(process, &QProcess::finished, this, [this, weak] {
        const auto s = weak.lock();
        if (!s || !s->worker)
            return;
        // Started afresh with the next job.
        if (s->done)
            finishLater(*s, {QImage(), s->failed() + QStringLiteral("\n渲染进程意外退出。"), {},
                             false});
    });
}

bool RenderPool::render(const Job &job, Done done)
{
    if (!hasFreeBrowser())
        return false;
    Slot &slot = freeSlot();
    slot.job = job;
    slot.done = std::move(done);
    start(slot);
    return true;
}

void RenderPool::start(Slot &slot)
{
    slot.timer.start();
    if (slot.worker) {
        if (slot.worker->state() == QProcess::NotRunning)
            slot.worker->start();
        // A worker that could not start may have handed the page to a browser
        // of ours already.
        if (slot.worker)
            slot.worker->write(encodeRenderJob(slot.job) + '\n');
        return;
    }
    // A file of its own for each browser: the clean-up timer may remove the
    // preview file at any moment, and the browsers must not share one.
    const QString path = slot.pagePath();
    QFile::remove(path);
    if (!writeTextFile(path, slot.job.page, nullptr, Keep::Scratch)) {
        finishLater(slot, {QImage(), cannotWriteMessage(path, lastSaveError()), {}, false});
        return;
    }
    slot.window->navigate(path);
}

void RenderPool::finishLater(Slot &slot, Result result)
{
    std::weak_ptr<Slot> weak;
    for (const auto &s : m_slots)
        if (s.get() == &slot)
            weak = s;
    QTimer::singleShot(0, this, [this, weak, result] {
        if (const auto s = weak.lock())
            finish(*s, result);
    });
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
