// Times a preview as the user sees it: from the click on TOP9's "预览效果" to
// the preview window's page having loaded (its load-finished signal), with
// the defaults and the local shop runtime. The first click starts the browser
// engine and is reported apart. Requests that would leave the machine are
// blocked; with "remote" the shop's files are asked of the (blocked) asset
// host, as an offline preview did before the local runtime.
//
//   preview_bench [RUNS] [remote]
#include "app/mainwindow.h"
#include "framework/modulepage.h"
#include "preview_harness.h"

#include <QApplication>

#include <cstdio>

using namespace lanqi;
using namespace lanqi::bench;

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    const bool remote = argc > 2 && QByteArray(argv[2]) == "remote";
    PreviewBenchSetup setup(remote);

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
        pause(300);
    }
    const Figures later = figures(times.mid(1));
    std::printf("TOP9 preview (%s assets), click to page loaded: first %.0f ms; then %lld runs: median %.0f ms, "
                "min %.0f, max %.0f\n",
                remote ? "remote" : "local", times.first(), qlonglong(times.size() - 1), later.median, later.min,
                later.max);
    // The home page asks for the maker's news page; the preview itself asks for nothing.
    qsizetype outside = 0;
    for (const QUrl &url : outsideRequests())
        outside += url.toString() != Settings::text(keys::NewsPage);
    std::printf("requests the previews sent off this machine: %lld\n", qlonglong(outside));
    closePreviewWindows();
    return 0;
}
