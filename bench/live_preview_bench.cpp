// Times live preview as the user sees it, for TOP9 and 描述一, in the real main
// window (headless), beside the click on "预览效果" in the same run:
//
// - click: from the click to the preview window's page having loaded;
// - live: from the end of the typing pause (300 ms after a key) to the page
//   loaded again at its scroll position ("loaded") and to the first frame
//   painted after it ("painted": a frame requested once the page is in has
//   been drawn);
// - swap: the same pause-to-painted for the other way tried, replacing the
//   document by script (document.open/write/close) instead of reloading it.
//
// Then, apart from the timed runs, the browser is grabbed every few
// milliseconds through more live refreshes and each grab is checked for a
// blank (one-colour) picture or a page back at the top: what flicker would be.
//
//   live_preview_bench [RUNS]
#include "app/mainwindow.h"
#include "engine/engine.h"
#include "framework/livepreview.h"
#include "framework/modulepage.h"
#include "preview_harness.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWebEngineScript>

#include <cstdio>
#include <functional>

using namespace lanqi;
using namespace lanqi::bench;

namespace {

constexpr int ScrolledTo = 300;

// Waits until the condition holds or the time is up; false then.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    waitUntil([&] { return done; });
    return result;
}

// Asks for a frame once the page is in; the time its drawing is over (the
// task queued from the frame's callback runs after the frame is painted).
qint64 paintedAt(QWebEngineView *view, const QElapsedTimer &clock, int round)
{
    const QString mark = QStringLiteral("painted %1").arg(round);
    qint64 at = -1;
    const auto c = QObject::connect(view->page(), &QWebEnginePage::titleChanged, view, [&](const QString &title) {
        if (title == mark)
            at = clock.nsecsElapsed();
    });
    view->page()->runJavaScript(
        QStringLiteral("requestAnimationFrame(function () { setTimeout(function () { document.title = '%1'; }, 0); });")
            .arg(mark),
        QWebEngineScript::ApplicationWorld);
    waitUntil([&] { return at >= 0; });
    QObject::disconnect(c);
    return at;
}

// One key typed at the end of the box, as typing gives it.
void typeKey(QWidget *box, QChar key)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->end(false);
        line->insert(key);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(box)) {
        text->moveCursor(QTextCursor::End);
        text->insertPlainText(key);
    }
}

struct Live {
    QList<double> loaded, painted, swapped;
};

Live timeLive(ModulePage *page, QWidget *box, QWebEngineView *view, int runs)
{
    Live live;
    evaluate(view, QStringLiteral("window.scrollTo(0, %1)").arg(ScrolledTo));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        qint64 shownAt = -1;
        const auto c
            = QObject::connect(page, &ModulePage::livePreviewShown, view, [&] { shownAt = clock.nsecsElapsed(); });
        clock.start();
        typeKey(box, QChar(u'a' + i % 26));
        const bool shown = waitUntil([&] { return shownAt >= 0; });
        QObject::disconnect(c);
        if (!shown)
            return {};
        const qint64 painted = paintedAt(view, clock, i);
        const double pauseNs = LivePreviewPauseMs * 1e6;
        live.loaded << (shownAt - pauseNs) / 1e6;
        live.painted << (painted - pauseNs) / 1e6;
        const int y = evaluate(view, QStringLiteral("window.scrollY")).toInt();
        if (y != ScrolledTo)
            std::printf("  run %d: scrolled to %d, not %d\n", i + 1, y, ScrolledTo);
        pause(200);
    }
    // The other way: the same page written over the document by script.
    setLivePreviewOn(false);
    for (int i = 0; i < runs; ++i) {
        typeKey(box, QChar(u'a' + i % 26));
        pause(LivePreviewPauseMs);
        QElapsedTimer clock;
        clock.start();
        const QString html = declaredPage(previewPage(page->module(), page->values()).text);
        bool written = false;
        view->page()->runJavaScript(
            QStringLiteral("(function (html, x, y) { document.open(); document.write(html); document.close();"
                           " window.scrollTo(x, y); })(%1, window.scrollX, window.scrollY);")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1)),
            QWebEngineScript::ApplicationWorld, [&](const QVariant &) { written = true; });
        waitUntil([&] { return written; });
        live.swapped << double(paintedAt(view, clock, 1000 + i)) / 1e6;
        pause(200);
    }
    setLivePreviewOn(true);
    return live;
}

bool blank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Grabs through live refreshes: how many grabs were blank, and how many
// refreshes ended off their scroll position.
QPair<int, int> watchFlicker(ModulePage *page, QWidget *box, QWebEngineView *view, int runs, int *grabs)
{
    int blanks = 0, moved = 0;
    *grabs = 0;
    evaluate(view, QStringLiteral("window.scrollTo(0, %1)").arg(ScrolledTo));
    for (int i = 0; i < runs; ++i) {
        bool shown = false;
        const auto c = QObject::connect(page, &ModulePage::livePreviewShown, view, [&] { shown = true; });
        typeKey(box, QChar(u'z'));
        pause(LivePreviewPauseMs - 20);
        QElapsedTimer clock;
        clock.start();
        while (!shown || clock.elapsed() < 400) {
            const QImage image = view->grab().toImage();
            ++*grabs;
            blanks += blank(image);
            pause(8);
            if (clock.elapsed() > 30000)
                break;
        }
        QObject::disconnect(c);
        moved += evaluate(view, QStringLiteral("window.scrollY")).toInt() != ScrolledTo;
    }
    return {blanks, moved};
}

void report(const char *name, const QList<double> &clicks, const Live &live, int runs)
{
    const Figures click = figures(clicks.mid(1));
    const Figures loaded = figures(live.loaded);
    const Figures painted = figures(live.painted);
    const Figures swapped = figures(live.swapped);
    std::printf("%s, %d runs each:\n", name, runs);
    std::printf("  click to page loaded:       first %.0f ms, then median %.0f ms (min %.0f, max %.0f)\n",
                clicks.first(), click.median, click.min, click.max);
    std::printf("  live, pause to page loaded: median %.0f ms (min %.0f, max %.0f)\n", loaded.median, loaded.min,
                loaded.max);
    std::printf("  live, pause to painted:     median %.0f ms (min %.0f, max %.0f)\n", painted.median, painted.min,
                painted.max);
    std::printf("  swap by script, to painted: median %.0f ms (min %.0f, max %.0f)\n", swapped.median, swapped.min,
                swapped.max);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    PreviewBenchSetup setup(false);

    MainWindow window;
    window.show();
    auto *mainTabs = window.findChild<QTabWidget *>(QStringLiteral("SSTab1"));

    struct Case {
        const char *name;
        QString id;
        int mainTab;
        QString inner;
        QString search; // the placeholder whose box is typed in
    };
    const QList<Case> cases = {
        {"TOP9", QStringLiteral("top9"), 6, QStringLiteral("SSTab4"), QStringLiteral("[标题一]")},
        {"描述一", QStringLiteral("desc1"), 3, QStringLiteral("SSTab15"), QStringLiteral("[名称文案]")},
    };
    for (const Case &c : cases) {
        mainTabs->setCurrentIndex(c.mainTab);
        ModulePage *page = window.modulePage(c.id);
        window.findChild<QTabWidget *>(c.inner)->setCurrentWidget(page);
        QWidget *box = nullptr;
        for (const Step &s : page->module().steps)
            if (s.search == c.search)
                box = page->box(s.field);
        if (!box) {
            std::fprintf(stderr, "%s: no box for %s\n", c.name, qPrintable(c.search));
            return 1;
        }
        QList<double> clicks;
        for (int i = 0; i < runs; ++i) {
            const double ms = timedPreview(page->button(0));
            if (ms < 0) {
                std::fprintf(stderr, "%s run %d: the preview never loaded\n", c.name, i + 1);
                return 1;
            }
            clicks << ms;
            pause(300);
        }
        QWebEngineView *view = loadedPreviewWindow(PreviewWindowKind::Form3)->browser();
        const Live live = timeLive(page, box, view, runs);
        if (live.painted.isEmpty()) {
            std::fprintf(stderr, "%s: the live preview never came\n", c.name);
            return 1;
        }
        report(c.name, clicks, live, runs);
        int grabs = 0;
        const auto [blanks, moved] = watchFlicker(page, box, view, 5, &grabs);
        std::printf("  flicker watch, 5 refreshes: %d grabs, %d blank, %d refreshes off their scroll position\n", grabs,
                    blanks, moved);
    }
    closePreviewWindows();
    return 0;
}
