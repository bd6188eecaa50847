#pragma once
// Several render browsers side by side, for a batch that renders many pages:
// each page goes to the first free browser, so N pages are loaded, laid out
// and captured at once. A browser renders a page exactly as the single render
// window does (same profile, same width), so the pictures do not depend on
// how many run together. With more than one job every browser runs in a
// worker process (framework/renderworker.h) where the program names one, and
// this process only hands out the pages. A worker is given its next page
// while it renders the one before, so it goes straight on to it instead of
// waiting for this process to write the last row's files and send another.
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;

namespace lanqi {

class RenderWindow;

class RenderPool : public QObject {
    Q_OBJECT
public:
    struct Job {
        QString page;   // the page's text
        QString saveTo; // the JPEG the picture is written to; empty: none
        int quality = 80;
    };
    struct Result {
        QImage picture;        // null when the page gave none, or from a worker
        QString error;         // why, for the user; empty when all went well
        QStringList unloaded;  // addresses still loading at the load deadline
        bool timedOut = false; // the picture was taken at the load deadline
    };
    using Done = std::function<void(const Result &)>;

    // jobs browsers at most, made as they are first needed. Browser i writes
    // its pages to 批量生成-(firstSlot + i + 1).htm in the work folder.
    explicit RenderPool(int jobs, int firstSlot = 0, QObject *parent = nullptr);
    ~RenderPool() override;

    int jobs() const { return m_jobs; }
    // Pages given and not yet answered.
    int busy() const;
    // Whether render() takes another page now.
    bool hasRoom() const;
    // Starts rendering the page on a free browser, or queues it behind the
    // page a worker is rendering; done follows later from the event loop,
    // never from inside this call. False when there is no room.
    bool render(const Job &job, Done done);
    // Gives up the renders under way: their done is never called.
    void abandon();

    // A render that takes longer than this fails.
    static constexpr int TimeoutMs = 120000;
    // The number of jobs when none is asked for: one per processor core.
    static int defaultJobs();

private:
    struct Slot;
    Slot *slotWithRoom();
    bool usesWorkers() const;
    void makeBrowser(const std::shared_ptr<Slot> &slot);
    void makeWorker(const std::shared_ptr<Slot> &slot);
    void start(Slot &slot);
    void finishLater(Slot &slot, quint64 id, Result result);
    void finish(Slot &slot, quint64 id, Result result);

    int m_jobs;
    int m_firstSlot;
    quint64 m_lastId = 0;
    QList<std::shared_ptr<Slot>> m_slots;
};

} // namespace lanqi
