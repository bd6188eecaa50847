#include "app/mainwindow.h"
#include "app/translations.h"
#include "core/settings.h"
#include "core/workbook.h"
#include "core/workfolder.h"
#include "framework/dialogs.h"
#include "framework/renderworker.h"
#include "render/browser_engine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#ifdef LANQI_BROWSER_LIBRARY
#include "app/browserlibrary.h"
#endif

using namespace lanqi;

int main(int argc, char *argv[])
{
    // A damaged .xls is read in a process of its own (core/workbook.h).
    if (const int code = lanqi::xlsHelperMain(argc, argv); code >= 0)
        return code;
    lanqi::useXlsHelper(QString::fromLocal8Bit(argv[0]));
    // A batch renders on several cores in processes of the program's own.
#ifdef LANQI_BROWSER_LIBRARY
    if (isRenderWorkerCall(argc, argv)) {
        QString why;
        if (!loadBrowserLibrary(&why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
#endif
    if (const int code = lanqi::renderWorkerMain(argc, argv); code >= 0)
        return code;
    lanqi::useRenderWorker(QString::fromLocal8Bit(argv[0]));
    prepareBrowserEngine(EngineUse::Window);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanqi"));
    QApplication::setApplicationVersion(MainWindow::versionText());
    QGuiApplication::setDesktopFileName(QStringLiteral(LANQI_APP_ID));
    // The close box hides the window to the tray; only "退出" ends the program.
    app.setQuitOnLastWindowClosed(false);
    installChineseTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("岚栖淘宝装修助手"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("work-dir"), QStringLiteral("Folder for scratch files."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Settings file (INI)."), QStringLiteral("FILE")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("settings")))
        Settings::setFile(parser.value(QStringLiteral("settings")));
    if (parser.isSet(QStringLiteral("work-dir")))
        WorkFolder::setOverride(parser.value(QStringLiteral("work-dir")));

    QString tried;
    if (!WorkFolder::ensure(&tried))
        dialogs().message(QStringLiteral("无法创建或写入工作文件夹：%1\n预览、生成图片等功能需要在此保存临时文件，"
                                         "请检查该文件夹的权限，或用 --work-dir 指定其他文件夹。")
                              .arg(tried),
                          QStringLiteral("温馨提示！"));

#ifdef LANQI_BROWSER_LIBRARY
    // The browser side, and with it the engine's libraries, come once the
    // window has been painted, just before its browsers start.
    loadBrowserLibraryBeforeBrowsers();
#endif
    // The browsers, and with them the browser engine, start once the window
    // has been painted.
    MainWindow window;
    window.show();
    return app.exec();
}
