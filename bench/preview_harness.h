#pragma once
// What the preview benches share: the program's settings and work folder in a
// temporary folder, the local shop runtime with every outside request
// blocked, the click-to-load timing and the figures.
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/previewwindow.h"
#include "render/shop_runtime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

namespace lanqi::bench {

class PreviewBenchSetup {
public:
    // remote: the shop's files are asked of the (blocked) asset host.
    explicit PreviewBenchSetup(bool remote)
    {
        Settings::setFile(m_dir.filePath(QStringLiteral("lanqi.ini")));
        WorkFolder::setOverride(m_dir.filePath(QStringLiteral("work")));
        WorkFolder::ensure();
        installShopRuntime(QWebEngineProfile::defaultProfile());
        setOutsideRequestsBlocked(true);
        if (remote)
            Settings::setText(keys::PreviewAssets, QStringLiteral("remote"));
    }

private:
    QTemporaryDir m_dir;
};

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from the click on "预览效果" to the preview window's page
// having loaded; negative when it never loads.
inline double timedPreview(QPushButton *button, PreviewWindowKind kind = PreviewWindowKind::Form3)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double elapsed = -1;
    clock.start();
    button->click();
    PreviewWindow *window = loadedPreviewWindow(kind);
    if (!window)
        return -1;
    const QMetaObject::Connection finished
        = QObject::connect(window->browser(), &QWebEngineView::loadFinished, &loop, [&] {
              elapsed = double(clock.nsecsElapsed()) / 1e6;
              loop.quit();
          });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(finished);
    return elapsed;
}

struct Figures {
    double median = 0, min = 0, max = 0;
};

inline Figures figures(QList<double> times)
{
    std::sort(times.begin(), times.end());
    const qsizetype n = times.size();
    if (n == 0)
        return {};
    const double median = n % 2 ? times.at(n / 2) : (times.at(n / 2 - 1) + times.at(n / 2)) / 2;
    return {median, times.first(), times.last()};
}

} // namespace lanqi::bench
