#include "app/browserlibrary.h"

#include "framework/browserstart.h"
#include "framework/dialogs.h"
#include "framework/webside.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QtGui/private/qopenglcontext_p.h>

#include <utility>

namespace lanqi {

namespace {

QOpenGLContext *g_shareContext = nullptr;

void dropShareContext()
{
    if (qt_gl_global_share_context() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete std::exchange(g_shareContext, nullptr);
}

// The browsers draw with OpenGL contexts shared with the window's. Linked to
// the program, the engine makes the shared one as the application starts,
// which costs the window's start a context of the window system; made here,
// before the engine loads, it is the one the engine finds and uses.
void makeShareContext()
{
    if (QOpenGLContext::globalShareContext() || !QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return;
    g_shareContext = new QOpenGLContext;
    g_shareContext->create();
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(dropShareContext);
}

} // namespace

bool loadBrowserLibrary(QString *why, const QString &path)
{
    if (webSide())
        return true;
    QLibrary library(path);
    if (path.isEmpty()) {
        // Beside the program in the build; in a folder of the installed
        // program's libraries.
        const QString bin = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const QString &dir : {bin, QDir::cleanPath(bin + QStringLiteral("/" LANQI_BROWSER_FROM_BIN))}) {
            library.setFileName(dir + QStringLiteral("/" LANQI_BROWSER_LIBRARY));
            if (QFileInfo::exists(library.fileName()))
                break;
        }
    }
    if (QCoreApplication::instance())
        makeShareContext();
    // It sets itself as the browser side as it loads, and stays to the end.
    if (!library.load() || !webSide()) {
        *why = library.fileName() + QStringLiteral("：") + library.errorString();
        return false;
    }
    return true;
}

void loadBrowserLibraryBeforeBrowsers(const QString &path)
{
    beforeBrowsersStart([path] {
        QString why;
        if (loadBrowserLibrary(&why, path))
            return true;
        dialogs().message(
            QStringLiteral("无法载入程序的浏览器部分：%1\n预览、生成图片等功能都用不了，请重新安装本程序。").arg(why),
            QStringLiteral("温馨提示！"));
        QCoreApplication::exit(1);
        return false;
    });
}

} // namespace lanqi
