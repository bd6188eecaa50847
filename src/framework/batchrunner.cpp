/*
 * Runs one batch through the event loop. start queues step, which generates and writes rows for
 * about SliceMs at a time; when a render pool exists, each written row's page goes to the pool
 * instead. Rows that end in step and rows that come back through rendered all pass to done, which
 * holds them until every earlier index is in, so rowFinished follows table order. m_stepQueued
 * keeps at most one step queued. endIfDone ends the run once nothing is rendering and either every
 * row has been started or the run was cancelled.
 */
#include "framework/batchrunner.h"

#include "framework/renderpool.h"
#include "render/render_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

namespace lanqi {

BatchRunner::BatchRunner(const Module &module, BatchTable table, Options options, QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_table(std::move(table))
    , m_options(std::move(options))
{ }

BatchRunner::~BatchRunner() = default;

void BatchRunner::start()
{
    if (m_running)
        return;
    m_running = true;
    if (m_options.render)
        m_pool = std::make_unique<RenderPool>(m_options.jobs);
    m_stepQueued = true;
    QTimer::singleShot(0, this, &BatchRunner::step);
}

void BatchRunner::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    endIfDone();
}

void BatchRunner::step()
{
    m_stepQueued = false;
    if (!m_running)
        return;
    QElapsedTimer slice;
    slice.start();
    // The loop also stops while the pool is full; a row coming back through rendered queues the
    // next step.
    while (!m_cancelled && m_next < total() && (!m_pool || m_pool->hasRoom())) {
        const qsizetype index = m_next++;
        BatchRow row = generateRow(m_module, m_table, index);
        // A row that did not generate or write, or any row when there is no pool, is finished here
        // at once.
        if (row.ok() && writeBatchRow(m_module, row, m_options.folder) && m_pool) {
            const Outcome page = m_module.renderPage(m_module, row.values);
            if (!page.ok()) {
                row.error = page.error;
            } else {
                ++m_rendering;
                const QString jpg
                    = QDir(m_options.folder).filePath(batchFileName(m_module, row.number, QStringLiteral("jpg")));
                m_pool->render({page.text, jpg, m_options.quality}, [this, index, row](const RenderPool::Result &r) {
                    rendered(index, row, r);
                });
                continue;
            }
        }
        done(index, std::move(row));
        if (slice.elapsed() >= SliceMs)
            break;
    }
    // Only queued while rows remain and the pool has room; otherwise rendered queues it later.
    if (!m_cancelled && m_next < total() && (!m_pool || m_pool->hasRoom()) && !m_stepQueued) {
        m_stepQueued = true;
        QTimer::singleShot(0, this, &BatchRunner::step);
    }
    endIfDone();
}

void BatchRunner::rendered(qsizetype index, BatchRow row, const RenderPool::Result &result)
{
    --m_rendering;
    // The pool has written the picture, or says why not.
    if (!result.error.isEmpty())
        row.error = result.error;
    else if (result.timedOut)
        row.warnings << unloadedAddressesMessage(result.unloaded);
    done(index, std::move(row));
    // Not from inside the pool's answer: the next render starts afresh.
    if (!m_stepQueued && m_running) {
        m_stepQueued = true;
        QTimer::singleShot(0, this, &BatchRunner::step);
    }
}

void BatchRunner::done(qsizetype index, BatchRow row)
{
    m_waiting.emplace(index, std::move(row));
    // Example: with m_reported at 0 and rows 1 and 2 waiting, row 0 arriving releases all three in
    // order, and m_reported becomes 3.
    for (auto it = m_waiting.find(m_reported); it != m_waiting.end(); it = m_waiting.find(m_reported)) {
        const BatchRow told = std::move(it->second);
        m_waiting.erase(it);
        ++m_reported;
        if (!told.ok())
            ++m_failed;
        Q_EMIT rowFinished(told);
    }
}

void BatchRunner::endIfDone()
{
    if (!m_running || m_rendering > 0)
        return;
    if (!m_cancelled && m_next < total())
        return;
    m_running = false;
    // This may run inside the pool's own answer: the browsers go now, the
    // pool itself once that answer has returned.
    if (m_pool) {
        m_pool->abandon();
        // release gives up ownership, so deleteLater frees the pool after the current answer
        // returns.
        m_pool.release()->deleteLater();
    }
    Q_EMIT finished();
}

} // namespace lanqi
