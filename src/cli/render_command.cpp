#include "cli/render_command.h"
#include "cli/output.h"
#include "cli/set_fields.h"
#include "core/datafile.h"
#include "core/savefile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "render/browser_engine.h"
#include "render/image_files.h"
#include "render/render_window.h"
#include "render/shop_runtime.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lanqi::cli {

namespace {

// Where the render reports its exit code once its files are written; see
// returnWhenReported().
int g_reportTo = -1;

// Ends the command once its files are written (or it has failed): the
// browser engine's orderly teardown, its threads and its profile, would only
// keep the user waiting, and nothing of it is needed any more.
[[noreturn]] void endNow(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(Q_OS_LINUX)
    if (g_reportTo >= 0) {
        // From here the copy outlives the command: see below.
        ::prctl(PR_SET_PDEATHSIG, 0);
        const char byte = char(code);
        [[maybe_unused]] const auto written = ::write(g_reportTo, &byte, 1);
    }
#endif
    // The picture this render replaced goes after the command has returned.
    waitForReplacedFiles();
    std::_Exit(code);
}

// Even a process ended at once takes a while to end: the system gives back
// the browser engine's few hundred megabytes page by page. The render runs in
// a copy of this process made before anything else starts (one thread, no
// engine), and the command ends as soon as the copy reports its exit code,
// leaving the copy to finish ending on its own. The copy ends with the
// command if the command is killed first. Returns in the copy and never in
// the command; where no copy can be made, returns and the render runs here.
void returnWhenReported()
{
#if defined(Q_OS_LINUX)
    // Only a process with one thread can be copied safely.
    if (QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != 1)
        return;
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            std::_Exit(2);
        g_reportTo = fds[1];
        return;
    }
    ::close(fds[1]);
    char code = 0;
    ssize_t got;
    while ((got = ::read(fds[0], &code, 1)) < 0 && errno == EINTR) { }
    if (got == 1)
        std::_Exit((unsigned char)code);
    // Ended without reporting: its own exit status, or the signal's number
    // as a shell gives it.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
#endif
}

// The render page written, rendered and saved as the "生成图片" button does it,
// with the browser engine up; the exit code.
int renderAndSave(const Module &module, const Values &values, const QString &output, int quality)
{
    if (!WorkFolder::ensure())
        return fail(2, QStringLiteral("无法写入工作文件夹：%1").arg(WorkFolder::path()));
    const Outcome render = module.renderPage(module, values);
    if (!render.ok())
        return fail(isCodeTooLarge(render) ? 2 : 1, render.error);
    const QString page = previewFilePath();
    QFile::remove(page);
    if (!writeTextFile(page, render.text, nullptr, Keep::Scratch))
        return fail(2, cannotWriteMessage(page, lastSaveError()));

    // The same window, page and picture files as the "生成图片" button; here
    // the command may simply wait for each step.
    // The browser starts with the page, and once the picture is taken it is
    // left as it is: the command ends after the files are written, and
    // taking the page down meanwhile would only slow the writing.
    const std::unique_ptr<RenderWindow> window(makeRenderWindow(page));
    window->setBlankAfterCapture(false);
    QImage picture = window->renderNavigated();
    if (picture.isNull()) {
        const QString error = window->errorMessage();
        return fail(2, error.isEmpty() ? QStringLiteral("无法渲染页面：%1").arg(page) : error);
    }
    const QString unloaded
        = window->loadTimedOut() ? unloadedAddressesMessage(window->unloadedAddresses()) : QString();
    // The JPEG is made from the picture in memory while the BMP is written,
    // and written once the BMP is in place, as if it were made from that.
    const QString bmp = renderBitmapPath();
    auto jpeg = std::async(std::launch::async, [&picture, quality] { return jpegBytes(picture, quality); });
    const bool bmpWritten = saveBmp(picture, bmp, nullptr, Keep::Scratch);
    const QByteArray jpegData = jpeg.get();
    picture = QImage();
    if (!bmpWritten)
        return fail(2, cannotWriteMessage(bmp, lastSaveError()));
    if (jpegData.isEmpty())
        return fail(2, QStringLiteral("无法生成 JPEG 图片：%1").arg(output));
    if (!saveFile(output, jpegData))
        return fail(2, cannotWriteMessage(output, lastSaveError()));
    if (!unloaded.isEmpty())
        put(stderr, unloaded); // the picture is there all the same
    return 0;
}

} // namespace

int runRender(int argc, char *argv[], const QStringList &positional, const QString &output, const QString &quality)
{
    if (positional.size() < 2)
        return fail(2, QStringLiteral("缺少模块名。可渲染的模块：desc1、sizechart。"));
    if (positional.size() > 3)
        return failExtraArguments(positional, 3);
    const QString id = positional.at(1);
    int code = 0;
    const Module *m = knownModule(id, code);
    if (!m)
        return code;
    if (!m->renderPage)
        return fail(2, QStringLiteral("模块 %1 不能渲染成图片。可渲染的模块：desc1、sizechart。").arg(id));
    if (output.isEmpty())
        return fail(2, QStringLiteral("render 需要 -o OUT.jpg。"));
    int jpegQuality = RenderService::DefaultQuality;
    if (!quality.isEmpty()) {
        bool ok = false;
        jpegQuality = quality.toInt(&ok);
        if (!ok || jpegQuality < 0 || jpegQuality > 100)
            return fail(2, QStringLiteral("--quality 需要 0 到 100 之间的整数：%1").arg(quality));
    }

    FormModel form(*m);
    if (int rc = fillForm(form, positional.value(2), {}, {}))
        return rc;
    const Values values = form.values();

    returnWhenReported();
    prepareBrowserEngine(EngineUse::Render);
    QApplication app(argc, argv);
    installShopRuntime(QWebEngineProfile::defaultProfile());
    endNow(renderAndSave(*m, values, output, jpegQuality));
}

} // namespace lanqi::cli
