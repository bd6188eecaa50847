#include "cli/batch_command.h"

#include "cli/output.h"
#include "cli/render_command.h"
#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "render/image_files.h"
#include "render/render_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace lanqi::cli {

namespace {

const QString Usage = QStringLiteral("用法：lanqi-cli batch ID TABLE -o DIR [--render] [--quality N]");

// The progress line is rewritten in place; whatever is said between two of
// its versions goes on a line of its own.
class Progress {
public:
    explicit Progress(int total)
        : m_total(total)
    {
        m_clock.start();
    }

    void say(const QString &line)
    {
        put(stderr, u'\r' + line.leftJustified(m_shown) + u'\n');
        m_shown = 0;
    }

    void done(int rows)
    {
        const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
        const QString line
            = QStringLiteral("已完成 %1/%2 行，每秒 %3 行").arg(rows).arg(m_total).arg(rows / seconds, 0, 'f', 1);
        put(stderr, u'\r' + line.leftJustified(m_shown));
        m_shown = int(line.size());
    }

    void finish() { put(stderr, QStringLiteral("\n")); }
    double seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    int m_total;
    int m_shown = 0;
    QElapsedTimer m_clock;
};

// The row's picture through the one render window of the run: its render page
// goes to the preview file, as for "生成图片", and the capture to the JPEG.
void renderRow(const Module &m, RenderWindow &window, BatchRow &row, const QString &folder, int quality)
{
    const Outcome page = m.renderPage(m, row.values);
    if (!page.ok()) {
        row.error = page.error;
        return;
    }
    const QString pageFile = previewFilePath();
    QFile::remove(pageFile);
    if (!writeTextFile(pageFile, page.text)) {
        row.error = QStringLiteral("无法写入文件：%1").arg(pageFile);
        return;
    }
    const QImage picture = window.renderFile(pageFile);
    if (picture.isNull()) {
        row.error = window.errorMessage();
        if (row.error.isEmpty())
            row.error = QStringLiteral("无法渲染页面：%1").arg(pageFile);
        return;
    }
    if (window.loadTimedOut())
        row.warnings << unloadedAddressesMessage(window.unloadedAddresses());
    const QString jpg = QDir(folder).filePath(batchFileName(m, row.number, QStringLiteral("jpg")));
    if (!saveJpg(picture, jpg, quality))
        row.error = QStringLiteral("无法写入文件：%1").arg(jpg);
}

} // namespace

int runBatch(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality)
{
    QStringList args = positional;
    const bool render = args.removeAll(QStringLiteral("--render")) > 0;
    for (const auto &a : args)
        if (a.startsWith(QLatin1String("--")))
            return fail(2, QStringLiteral("未知的选项：%1\n%2").arg(a, Usage));
    if (args.size() < 3)
        return fail(2, Usage);
    if (args.size() > 3)
        return failExtraArguments(args, 3);
    const QString id = args.at(1);
    int code = 0;
    const Module *m = knownModule(id, code);
    if (!m)
        return code;
    if (m->lines.isEmpty())
        return fail(2, QStringLiteral("模块 %1 没有数据文件，不能批量生成。").arg(id));
    if (render && !m->renderPage)
        return fail(2, QStringLiteral("模块 %1 不能渲染成图片。可渲染的模块：desc1、sizechart。").arg(id));
    if (output.isEmpty())
        return fail(2, QStringLiteral("batch 需要 -o DIR。"));
    int jpegQuality = RenderService::DefaultQuality;
    if (!quality.isEmpty()) {
        if (!render)
            return fail(2, QStringLiteral("--quality 只和 --render 一起用。"));
        bool ok = false;
        jpegQuality = quality.toInt(&ok);
        if (!ok || jpegQuality < 0 || jpegQuality > 100)
            return fail(2, QStringLiteral("--quality 需要 0 到 100 之间的整数：%1").arg(quality));
    }
    const QString file = args.at(2);
    if (!QFileInfo(file).isFile())
        return fail(2, QStringLiteral("找不到文件：%1").arg(file));

    std::unique_ptr<QCoreApplication> app;
    if (render) {
        prepareRenderApplication();
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Every name is checked before anything is written.
    bool unreadable = false;
    const BatchTable table = readBatchTable(*m, file, &unreadable);
    if (!table.ok())
        return fail(unreadable ? 2 : 1, table.error);
    if (!QDir().mkpath(output) || !QFileInfo(output).isDir())
        return fail(2, QStringLiteral("无法创建文件夹：%1").arg(output));

    std::unique_ptr<RenderWindow> window;
    if (render) {
        if (!WorkFolder::ensure())
            return fail(2, QStringLiteral("无法写入工作文件夹：%1").arg(WorkFolder::path()));
        window.reset(makeRenderWindow()); // one browser for the whole run
    }

    const int total = int(table.rows.size());
    Progress progress(total);
    int failed = 0;
    for (int i = 0; i < total; ++i) {
        BatchRow row = generateRow(*m, table, i);
        if (row.ok() && writeBatchRow(*m, row, output) && render)
            renderRow(*m, *window, row, output, jpegQuality);
        for (const auto &warning : row.warnings)
            progress.say(batchRowMessage(row.number, warning));
        if (!row.ok()) {
            ++failed;
            progress.say(batchRowMessage(row.number, row.error));
        }
        progress.done(i + 1);
    }
    progress.finish();
    put(stderr, QStringLiteral("%1 行已生成到 %2，%3 行失败，用时 %4 秒。\n")
                    .arg(QString::number(total - failed), QDir::toNativeSeparators(output), QString::number(failed),
                         QString::number(progress.seconds(), 'f', 1)));
    return failed > 0 ? 1 : 0;
}

} // namespace lanqi::cli
