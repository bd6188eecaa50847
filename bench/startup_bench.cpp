// Times start-up as the user sees it: from the launch of the process to the
// first paint of the main window. "bare" times a plain Qt WebEngine window with
// one tab holding a browser, the floor any program of this kind stands on;
// "lanqi" times the program's own main window, built as main() builds it, with
// every request that would leave the machine blocked and the maker's pages on
// a closed port of this machine.
//
//   startup_bench bare|lanqi LAUNCH_NS [STAY_MS]
//
// LAUNCH_NS is the wall clock (CLOCK_REALTIME, nanoseconds) just before the
// process was started; the program prints the milliseconds since then at the
// first paint and quits, or with STAY_MS lives on that long after the launch
// (the browsers start and load meanwhile), so its memory can be taken.
// startup_bench.sh runs both many times, interleaved; the program's window
// from startup_bench_window, which is linked as the program is and loads its
// browser side after the first paint as the program does.
#include "app/mainwindow.h"
#include "app/translations.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "render/browser_engine.h"
#include "render/shop_runtime.h"
#ifdef LANQI_BENCH_BROWSER
#include "app/browserlibrary.h"
#endif

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#ifndef LANQI_BENCH_BROWSER
#include <QWebEngineView>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace lanqi;

namespace {

qint64 nowNs() { return QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000000; }

// Prints the time since launch once the window has painted and the event loop
// has come round again; quits then, or once the stay is over.
class FirstPaint : public QObject {
public:
    FirstPaint(qint64 launchNs, qint64 stayMs)
        : m_launchNs(launchNs)
        , m_stayMs(stayMs)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                std::printf("%.0f\n", double(nowNs() - m_launchNs) / 1e6);
                std::fflush(stdout);
                const qint64 left = m_stayMs - (nowNs() - m_launchNs) / 1000000;
                QTimer::singleShot(int(std::max<qint64>(0, left)), Qt::PreciseTimer, qApp,
                                   [] { QCoreApplication::exit(0); });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_launchNs;
    qint64 m_stayMs;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench bare|lanqi LAUNCH_NS [STAY_MS]\n");
        return 2;
    }
    const bool bare = QByteArray(argv[1]) == "bare";
    // Each as its kind is meant to start: the bare window as Qt's examples do,
    // the program as its main() does.
    if (bare)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    else
        prepareBrowserEngine(EngineUse::Window);
    QApplication app(argc, argv);
    FirstPaint firstPaint(QByteArray(argv[2]).toLongLong(), argc > 3 ? QByteArray(argv[3]).toLongLong() : 0);

    std::unique_ptr<QWidget> window;
    QTemporaryDir dir;
    if (bare) {
#ifdef LANQI_BENCH_BROWSER
        std::fprintf(stderr, "the bare window is startup_bench's\n");
        return 2;
#else
        auto *main = new QMainWindow;
        auto *tabs = new QTabWidget;
        auto *view = new QWebEngineView;
        view->setUrl(QUrl(QStringLiteral("about:blank")));
        tabs->addTab(view, QStringLiteral("首页"));
        main->setCentralWidget(tabs);
        main->resize(992, 680);
        window.reset(main);
#endif
    } else {
        installChineseTranslations();
        Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini")));
        Settings::setText(keys::NewsPage, QStringLiteral("http://127.0.0.1:9/news.htm"));
        WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));
        WorkFolder::ensure();
#ifdef LANQI_BENCH_BROWSER
        // The browser side, which would block the requests, comes later; this
        // machine reaches nothing outside anyway.
        loadBrowserLibraryBeforeBrowsers(QStringLiteral(LANQI_BENCH_BROWSER));
#else
        setOutsideRequestsBlocked(true);
#endif
        window = std::make_unique<MainWindow>();
    }
    window->installEventFilter(&firstPaint);
    window->show();
    return app.exec();
}
