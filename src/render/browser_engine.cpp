#include "render/browser_engine.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

namespace lanqi {

namespace {

QtMessageHandler g_previous = nullptr;

// The command line speaks only for itself on standard error: the engine's
// notes on how it started (its switches, a sandbox turned off, no graphics
// card to draw with, where Qt keeps its runtime files) are noise to a user
// who asked for a picture. Errors the engine cannot go on from still show.
void quietEngineMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_previous)
        g_previous(type, context, message);
}

} // namespace

QByteArray engineSwitches(EngineUse use)
{
    if (use == EngineUse::Window)
        return {};
    // A picture of a local page needs no graphics card and no helper
    // processes: the page is laid out and painted in this one process, which
    // spares starting a zygote and a renderer (a fifth of a render). The
    // tiles of a tall page are painted by at least two threads (the engine
    // gives a two-core machine one), by one in a worker, whose siblings keep
    // the other cores busy. The engine's own log lines stay off standard
    // error.
    const int rasterThreads = use == EngineUse::Worker ? 1 : std::clamp(QThread::idealThreadCount(), 2, 4);
    return QByteArrayLiteral("--disable-gpu --disable-gpu-compositing --single-process --log-level=3")
           + " --num-raster-threads=" + QByteArray::number(rasterThreads);
}

void prepareBrowserEngine(EngineUse use)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Pictures need no screen; without one (a server, a build machine) the
    // browser draws into memory instead.
    if (use != EngineUse::Window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The browser shares its drawing contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QByteArray switches = engineSwitches(use);
    if (!switches.isEmpty()) {
        const QByteArray own = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", own.isEmpty() ? switches : switches + ' ' + own);
    }
    if (use != EngineUse::Window) {
        // Drawn in software from the start, so Qt never tries a graphics
        // context that a machine without a display cannot give.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        g_previous = qInstallMessageHandler(quietEngineMessage);
    }
}

} // namespace lanqi
