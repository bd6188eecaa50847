/*
 * Runs the batch command: it takes the batch-only options, checks them against one another, and
 * then either prints a starting column mapping for a table or generates output for every table
 * row. For a full run it makes the application object only after all checks pass, reads and checks
 * the whole table, creates and locks the output folder, and drives a BatchRunner in a local event
 * loop until its finished signal. The rowFinished handler sends row warnings and errors to
 * Progress, which keeps one standard-error line rewritten in place. The exit code is 2 for usage
 * and file problems, and 1 when the table's names are refused or any row failed.
 */
#include "cli/batch_command.h"

#include "cli/output.h"
#include "core/datafile.h"
#include "core/savefile.h"
#include "core/workfolder.h"
#include "engine/batch.h"
#include "engine/batchmap.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/batchrunner.h"
#include "framework/renderpool.h"
#include "framework/renderservice.h"
#include "render/browser_engine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace lanqi::cli {

namespace {

// Shown when there are too few positional arguments, after an unknown option, and when --print-map
// is combined with run options.
const QString Usage
    = QStringLiteral("用法：lanqi-cli batch ID TABLE -o DIR [--render] [--quality N] [--jobs N] [--map FILE]\n"
                     "      lanqi-cli batch --print-map ID TABLE [-o FILE]");

// The progress line is rewritten in place; whatever is said between two of
// its versions goes on a line of its own.
class Progress {
public:
    // m_total only appears in the text of the done line; it never limits anything.
    explicit Progress(int total)
        : m_total(total)
    {
        // The clock starts here, and the object is built just before the runner starts, so the
        // rate covers the whole run.
        m_clock.start();
    }

    void say(const QString &line)
    {
        // \r returns to the start of the progress line, and padding to m_shown blanks whatever the
        // longer progress text left; for example, a 12-character message over a 20-character
        // progress line gets 8 spaces. Zeroing m_shown tells the next done line that there is
        // nothing left to cover.
        put(stderr, u'\r' + line.leftJustified(m_shown) + u'\n');
        m_shown = 0;
    }

    void done(int rows)
    {
        // The 1 ms floor keeps the division off zero; 30 rows after 2500 ms show as 12.0 rows per
        // second.
        const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
        const QString line
            = QStringLiteral("已完成 %1/%2 行，每秒 %3 行").arg(rows).arg(m_total).arg(rows / seconds, 0, 'f', 1);
        // No newline is written here, so the next done or say call overwrites this line.
        put(stderr, u'\r' + line.leftJustified(m_shown));
        m_shown = int(line.size());
    }

    // Ends the last progress line so that the summary starts on a fresh line.
    void finish() { put(stderr, QStringLiteral("\n")); }
    double seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    int m_total;
    // Width of the progress text now on the line; 0 after a message has taken a line of its own.
    int m_shown = 0;
    QElapsedTimer m_clock;
};

// Only the batch-specific options; -o and --quality come already split out by the common parser.
// positional still holds the command word at index 0.
struct Options {
    bool render = false;
    bool printMap = false;
    int jobs = 0; // 0: one per core
    QString map;
    QStringList positional;
};

// Takes the options that belong to batch alone out of the arguments.
QString takeOptions(const QStringList &args, Options &o)
{
    // Stops at the first problem and returns its message; an empty string means every argument was
    // taken.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--render")) {
            o.render = true;
        } else if (a == QLatin1String("--print-map")) {
            o.printMap = true;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("--map")) {
            // An option given as the last argument has no value.
            if (i + 1 >= args.size())
                return QStringLiteral("选项 %1 缺少参数").arg(a);
            const QString value = args.at(++i);
            if (a == QLatin1String("--map")) {
                o.map = value;
                continue;
            }
            bool ok = false;
            o.jobs = value.toInt(&ok);
            // 0 is refused here although Options reads 0 as one per core, so a nonzero jobs value
            // always means --jobs was given.
            if (!ok || o.jobs < 1 || o.jobs > 64)
                return QStringLiteral("--jobs 需要 1 到 64 之间的整数：%1").arg(value);
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("未知的选项：%1\n%2").arg(a, Usage);
        } else {
            // Single-dash words such as -x land here and are later refused as extra arguments.
            o.positional << a;
        }
    }
    return {};
}

// The first record must hold the column names, so an empty table is refused. With no -o, the draft
// mapping goes to standard output. Every failure exits 2.
int printMap(const Module &m, const QString &file, const QString &output)
{
    const TableFile table = readTableFile(file);
    if (!table.ok())
        return fail(2, table.error);
    if (table.records.isEmpty())
        return fail(2, QStringLiteral("表格是空的：第一行应当是列名。"));
    const QString text = startingMappingText(m, table);
    if (output.isEmpty()) {
        put(stdout, text);
        return 0;
    }
    SaveError error;
    if (!saveFile(output, text.toUtf8(), &error))
        return fail(2, cannotWriteMessage(output, error));
    return 0;
}

} // namespace

int runBatch(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality)
{
    Options o;
    if (const QString error = takeOptions(positional, o); !error.isEmpty())
        return fail(2, error);
    const QStringList &args = o.positional;
    // positional is ["batch", ID, TABLE], so three words are required exactly.
    if (args.size() < 3)
        return fail(2, Usage);
    if (args.size() > 3)
        return failExtraArguments(args, 3);
    const QString id = args.at(1);
    int code = 0;
    const Module *m = knownModule(id, code);
    if (!m)
        return code;
    // A module without data-file lines has no fields for a row to fill.
    if (m->lines.isEmpty())
        return fail(2, QStringLiteral("模块 %1 没有数据文件，不能批量生成。").arg(id));
    const QString file = args.at(2);
    if (!QFileInfo(file).isFile())
        return fail(2, QStringLiteral("找不到文件：%1").arg(file));
    if (o.printMap) {
        // --print-map allows only -o, which then names the mapping file rather than a folder.
        if (o.render || o.jobs || !o.map.isEmpty() || !quality.isEmpty())
            return fail(2, QStringLiteral("--print-map 只和 -o 一起用。\n%1").arg(Usage));
        // Printing a map needs no GUI, so a core application is enough.
        QCoreApplication app(argc, argv);
        return printMap(*m, file, output);
    }
    if (o.render && !m->renderPage)
        return fail(2, QStringLiteral("模块 %1 不能渲染成图片。可渲染的模块：desc1、sizechart。").arg(id));
    if (o.jobs && !o.render)
        return fail(2, QStringLiteral("--jobs 只和 --render 一起用。"));
    if (output.isEmpty())
        return fail(2, QStringLiteral("batch 需要 -o DIR。"));
    int jpegQuality = RenderService::DefaultQuality;
    if (!quality.isEmpty()) {
        if (!o.render)
            return fail(2, QStringLiteral("--quality 只和 --render 一起用。"));
        bool ok = false;
        jpegQuality = quality.toInt(&ok);
        if (!ok || jpegQuality < 0 || jpegQuality > 100)
            return fail(2, QStringLiteral("--quality 需要 0 到 100 之间的整数：%1").arg(quality));
    }
    ColumnMapping mapping;
    if (!o.map.isEmpty()) {
        mapping = readColumnMapping(o.map);
        if (!mapping.ok())
            return fail(2, mapping.error);
    }

    // prepareBrowserEngine runs before QApplication is constructed; runs without rendering get a
    // core application only.
    std::unique_ptr<QCoreApplication> app;
    if (o.render) {
        prepareBrowserEngine(EngineUse::Render);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Every name is checked before anything is written.
    const BatchTable table = readBatchTable(*m, file, o.map.isEmpty() ? nullptr : &mapping);
    // An unreadable table exits 2. Column names the module refuses exit 1, and the hint about
    // --map and --print-map is added only when no map was given.
    if (!table.ok()) {
        if (table.unreadable)
            return fail(2, table.error);
        return fail(1, o.map.isEmpty() ? table.error
                                             + QStringLiteral("\n列名不是模块的字段时，可以用 --map FILE 指定列对应"
                                                              "（lanqi-cli batch --print-map %1 TABLE 写出一份初稿）。")
                                                   .arg(id)
                                       : table.error);
    }
    // mkpath also succeeds for an existing folder; the isDir check refuses a path that names
    // something else.
    if (!QDir().mkpath(output) || !QFileInfo(output).isDir())
        return fail(2, QStringLiteral("无法创建文件夹：%1").arg(output));
    // The lock stays in scope until runBatch returns, so it covers the whole run.
    BatchFolderLock lock(output);
    if (QString error; !lock.lock(&error))
        return fail(2, error);
    // The work folder is needed only for rendering.
    if (o.render && !WorkFolder::ensure())
        return fail(2, QStringLiteral("无法写入工作文件夹：%1").arg(WorkFolder::path()));

    // Without --jobs, the job count comes from RenderPool::defaultJobs.
    BatchRunner::Options options{output, o.render, jpegQuality, o.jobs ? o.jobs : RenderPool::defaultJobs()};
    BatchRunner run(*m, table, options);
    Progress progress(run.total());
    // Each finished row prints its warnings first, then its error if it failed, then redraws the
    // progress line with the reported row count.
    QObject::connect(&run, &BatchRunner::rowFinished, [&](const BatchRow &row) {
        for (const auto &warning : row.warnings)
            progress.say(batchRowMessage(row, warning));
        if (!row.ok())
            progress.say(batchRowMessage(row, row.error));
        progress.done(run.reported());
    });
    QEventLoop loop;
    // Connected before start, so the loop's quit is in place for whenever the runner finishes.
    QObject::connect(&run, &BatchRunner::finished, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    progress.finish();
    // Rows generated are total minus failed; for example, 50 rows with 3 failures report 47.
    put(stderr, QStringLiteral("%1 行已生成到 %2，%3 行失败，用时 %4 秒。\n")
                    .arg(QString::number(run.total() - run.failed()), QDir::toNativeSeparators(output),
                         QString::number(run.failed()), QString::number(progress.seconds(), 'f', 1)));
    return run.failed() > 0 ? 1 : 0;
}

} // namespace lanqi::cli
