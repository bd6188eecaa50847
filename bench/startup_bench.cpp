// Times start-up as the user sees it: from the launch of the process to the
// first paint of the main window. "bare" times a plain Qt WebEngine window with
// one tab holding a browser, the floor any program of this kind stands on;
// "lanqi" times the program's own main window, built as main() builds it, with
// every request that would leave the machine blocked.
//
//   startup_bench bare|lanqi LAUNCH_NS
//
// LAUNCH_NS is the wall clock (CLOCK_REALTIME, nanoseconds) just before the
// process was started; the program prints the milliseconds since then and
// quits. startup_bench.sh runs both many times, interleaved.
#include "app/mainwindow.h"
#include "app/translations.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "render/shop_runtime.h"

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

using namespace lanqi;

namespace {

// Prints the time since launch once the window has painted and the event loop
// has come round again, then quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(qint64 launchNs)
        : m_launchNs(launchNs)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                const qint64 now = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000000;
                std::printf("%.0f\n", double(now - m_launchNs) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_launchNs;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench bare|lanqi LAUNCH_NS\n");
        return 2;
    }
    const bool bare = QByteArray(argv[1]) == "bare";
    FirstPaint firstPaint(QByteArray(argv[2]).toLongLong());

    std::unique_ptr<QWidget> window;
    QTemporaryDir dir;
    if (bare) {
        auto *main = new QMainWindow;
        auto *tabs = new QTabWidget;
        auto *view = new QWebEngineView;
        view->setUrl(QUrl(QStringLiteral("about:blank")));
        tabs->addTab(view, QStringLiteral("首页"));
        main->setCentralWidget(tabs);
        main->resize(992, 680);
        window.reset(main);
    } else {
        installChineseTranslations();
        Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini")));
        WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));
        WorkFolder::ensure();
        installShopRuntime(QWebEngineProfile::defaultProfile());
        setOutsideRequestsBlocked(true);
        window = std::make_unique<MainWindow>();
    }
    window->installEventFilter(&firstPaint);
    window->show();
    return app.exec();
}
