// Times a preview as the user sees it: from the click on TOP9's "预览效果" to
// the preview window's page having loaded (its load-finished signal), with
// the defaults and the local shop runtime. The first click starts the browser
// engine and is reported apart. Requests that would leave the machine are
// blocked; with "remote" the shop's files are asked of the (blocked) asset
// host, as an offline preview did before the local runtime.
//
//   preview_bench [RUNS] [remote]
#include "app/mainwindow.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "render/shop_runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

using namespace lanqi;

namespace {

// Milliseconds from the click to the page loaded; negative when it never loads.
double timedPreview(QPushButton *button)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double elapsed = -1;
    QMetaObject::Connection finished;
    clock.start();
    button->click();
    PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
    if (!form3)
        return -1;
    finished = QObject::connect(form3->browser(), &QWebEngineView::loadFinished, &loop, [&] {
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(finished);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini")));
    WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));
    WorkFolder::ensure();
    installShopRuntime(QWebEngineProfile::defaultProfile());
    setOutsideRequestsBlocked(true);
    const bool remote = argc > 2 && QByteArray(argv[2]) == "remote";
    if (remote)
        Settings::setText(keys::PreviewAssets, QStringLiteral("remote"));

    MainWindow window;
    window.show();
    QPushButton *preview = window.modulePage(QStringLiteral("top9"))->button(0);

    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = timedPreview(preview);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the preview never loaded\n", i + 1);
            return 1;
        }
        times << ms;
        // The user looks at the page before clicking again.
        QEventLoop pause;
        QTimer::singleShot(300, &pause, &QEventLoop::quit);
        pause.exec();
    }
    QList<double> later = times.mid(1);
    std::sort(later.begin(), later.end());
    const double median = later.size() % 2 ? later.at(later.size() / 2)
                                           : (later.at(later.size() / 2 - 1) + later.at(later.size() / 2)) / 2;
    std::printf("TOP9 preview (%s assets), click to page loaded: first %.0f ms; then %lld runs: median %.0f ms, "
                "min %.0f, max %.0f\n",
                remote ? "remote" : "local", times.first(), qlonglong(later.size()), median, later.first(),
                later.last());
    // The home page asks for the maker's news page; the preview itself asks for nothing.
    qsizetype outside = 0;
    for (const QUrl &url : outsideRequests())
        outside += url.toString() != Settings::text(keys::NewsPage);
    std::printf("requests the previews sent off this machine: %lld\n", qlonglong(outside));
    closePreviewWindows();
    return 0;
}
