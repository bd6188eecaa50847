#pragma once
// One run of batch generation: the rows of a table generated, written and,
// for modules that render, rendered to pictures in several browsers at once.
// The run goes through the event loop in short slices, so a window stays live
// and "取消" is heard between any two rows. The program's dialog and the
// command line both run it, so both write the same files.
#include "engine/batch.h"
#include "framework/renderpool.h"

#include <QObject>
#include <map>
#include <memory>

namespace lanqi {


class BatchRunner : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder;
        bool render = false;
        int quality = 80;
        int jobs = 1; // browsers rendering at once
    };

    BatchRunner(const Module &module, BatchTable table, Options options, QObject *parent = nullptr);
    ~BatchRunner() override;

    // Returns at once; rowFinished() and finished() follow.
    void start();
    // No further row is started; the rows under way are finished.
    void cancel();

    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancelled; }
    int total() const { return int(m_table.rows.size()); }
    int started() const { return int(m_next); }
    int reported() const { return m_reported; }
    int failed() const { return m_failed; }

    // Rows are generated in slices this long before the event loop gets its turn.
    static constexpr qint64 SliceMs = 30;

Q_SIGNALS:
    // Every row, in the order of the table whatever order its picture came in.
    void rowFinished(const lanqi::BatchRow &row);
    void finished();

private:
    void step();
    void rendered(qsizetype index, BatchRow row, const RenderPool::Result &result);
    void done(qsizetype index, BatchRow row);
    void endIfDone();

    const Module &m_module;
    BatchTable m_table;
    Options m_options;
    std::unique_ptr<RenderPool> m_pool;
    qsizetype m_next = 0;
    int m_reported = 0;
    int m_failed = 0;
    int m_rendering = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_stepQueued = false;
    std::map<qsizetype, BatchRow> m_waiting; // finished rows not yet told
};

} // namespace lanqi
