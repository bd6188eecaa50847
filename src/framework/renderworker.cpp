/*
 * Runs the render worker process. Standard input is read line by line on a LineReader thread. Each
 * line is queued, decoded into a job and handed to a one-browser RenderPool, and each result goes
 * back as one JSON line on standard output. The encode and decode pairs here fix the format of
 * both directions of the pipe. The process ends itself once its input closes.
 */
#include "framework/renderworker.h"

#include "core/savefile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/engineside.h"
#include "render/browser_engine.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <string>

namespace lanqi {

namespace {

// Standard input is read on a thread of its own: a pipe cannot be watched
// by the event loop everywhere.
class LineReader : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

Q_SIGNALS:
    void lineRead(const QByteArray &line);
    void ended();

protected:
    // Emits lineRead from this thread for each line, newline stripped, so receivers in the main
    // thread get it queued; ended follows when standard input closes or fails.
    void run() override
    {
        std::string line;
        while (std::getline(std::cin, line))
            Q_EMIT lineRead(QByteArray::fromStdString(line));
        Q_EMIT ended();
    }
};

void answer(const RenderPool::Result &result)
{
    // Compact JSON escapes newlines inside strings, so the added newline alone ends the record;
    // the flush lets the reader see it at once.
    const QByteArray line = encodeRenderResult(result) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

QByteArray encodeRenderJob(const RenderPool::Job &job)
{
    const QJsonObject o{{QStringLiteral("page"), job.page},
                        {QStringLiteral("saveTo"), job.saveTo},
                        {QStringLiteral("quality"), job.quality}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<RenderPool::Job> decodeRenderJob(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject o = doc.object();
    // doc.object() is empty for anything but an object; each field must also have its JSON type,
    // and a JSON number is a double, hence isDouble for quality.
    if (!doc.isObject() || !o.value(QStringLiteral("page")).isString() || !o.value(QStringLiteral("saveTo")).isString()
        || !o.value(QStringLiteral("quality")).isDouble())
        return std::nullopt;
    return RenderPool::Job{o.value(QStringLiteral("page")).toString(), o.value(QStringLiteral("saveTo")).toString(),
                           o.value(QStringLiteral("quality")).toInt()};
}

QByteArray encodeRenderResult(const RenderPool::Result &result)
{
    // The picture is left out, since the worker writes its JPEG to saveTo itself; a decoded Result
    // always has a null picture.
    const QJsonObject o{{QStringLiteral("error"), result.error},
                        {QStringLiteral("unloaded"), QJsonArray::fromStringList(result.unloaded)},
                        {QStringLiteral("timedOut"), result.timedOut}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<RenderPool::Result> decodeRenderResult(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject o = doc.object();
    if (!doc.isObject() || !o.value(QStringLiteral("error")).isString()
        || !o.value(QStringLiteral("unloaded")).isArray() || !o.value(QStringLiteral("timedOut")).isBool())
        return std::nullopt;
    RenderPool::Result result;
    result.error = o.value(QStringLiteral("error")).toString();
    for (const auto &address : o.value(QStringLiteral("unloaded")).toArray())
        result.unloaded << address.toString();
    result.timedOut = o.value(QStringLiteral("timedOut")).toBool();
    return result;
}

int engine::renderWorkerMain(int argc, char *argv[])
{
    // Asked through renderWorkerMain(), which has seen "--render-worker SLOT".
    const int slot = std::atoi(argv[2]);
    prepareBrowserEngine(EngineUse::Worker);
    QApplication app(argc, argv);
    // Options come in pairs after the slot. Unknown options skip their value too, and a trailing
    // option with no value is ignored.
    for (int i = 3; i + 1 < argc; i += 2) {
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (qstrcmp(argv[i], "--settings") == 0)
            Settings::setFile(value);
        else if (qstrcmp(argv[i], "--work-dir") == 0)
            WorkFolder::setOverride(value);
    }

    // One page at a time, answered in the order they came: the pool may send
    // the next while this one renders, and it waits here.
    RenderPool pool(1, slot);
    // Lines wait undecoded, and they are taken only while the pool has room, so answers leave in
    // the order the lines came.
    std::deque<QByteArray> waiting;
    std::function<void()> next = [&] {
        while (!waiting.empty() && pool.hasRoom()) {
            const auto job = decodeRenderJob(waiting.front());
            waiting.pop_front();
            if (!job) {
                // An unreadable line is still answered in its turn, so every line sent gets
                // exactly one answer line.
                answer({QImage(), QStringLiteral("无法渲染页面：请求无法读取。"), {}, false});
                continue;
            }
            // done runs later from the event loop, never inside render, so calling next() there
            // starts a fresh loop rather than nesting in this one.
            pool.render(*job, [&next](const RenderPool::Result &result) {
                answer(result);
                next();
            });
        }
    };
    LineReader reader;
    QObject::connect(&reader, &LineReader::lineRead, &pool, [&](const QByteArray &line) {
        waiting.push_back(line);
        next();
    });
    // The engine's orderly teardown is of no use to anyone here.
    QObject::connect(&reader, &LineReader::ended, &pool, [] {
        std::fflush(stdout);
        waitForReplacedFiles();
        // _Exit skips destructors and atexit handlers, hence the explicit flush and the wait for
        // replaced files first.
        std::_Exit(0);
    });
    reader.start();
    return app.exec();
}

} // namespace lanqi

#include "renderworker.moc"
