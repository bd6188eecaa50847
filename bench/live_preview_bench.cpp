// Times live preview as the user sees it, for TOP9 and 描述一, in the real main
// window (headless), beside the click on "预览效果" in the same run:
//
// - click: from the click to the preview window's page having loaded;
// - live: from the end of the typing pause (300 ms after a key) to the new
//   page in at its scroll position ("loaded") and to the first frame painted
//   after it ("painted": a frame asked for once the page is in has been
//   drawn), the program's way (the page written over the one shown) and the
//   other way tried (the preview file loaded again, then scrolled back).
//
// Then, apart from the timed runs, the browser is grabbed every few
// milliseconds through five more refreshes each way, and its scroll position
// read: a blank (one-colour) grab, a picture shown between the old page and
// the new one, or a reading off the position is what flicker would be.
// LIVE_BENCH_FRAMES=DIR keeps every grab there as a PNG.
//
//   live_preview_bench [RUNS]
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "engine/engine.h"
#include "framework/livepreview.h"
#include "framework/modulepage.h"
#include "preview_harness.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QWebEngineScript>

#include <cstdio>
#include <functional>

using namespace lanqi;
using namespace lanqi::bench;

namespace {

constexpr int ScrolledTo = 150;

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

// A picture of one colour, scroll bars aside: the page shows nothing.
bool blank(const QImage &image)
{
    const int bar = 17;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height() - bar; y += 5)
        for (int x = 0; x < image.width() - bar; x += 5)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// The two ways a refresh can show the new page: the program's (the page's own
// refresh after typing pauses: the page written over the one shown), and
// loading the page written to the preview file, as a click does.
enum class Way { WriteOver, Load };

struct Watched {
    int grabs = 0, blanks = 0, between = 0, scrollSamples = 0, offScroll = 0;
};

// One refresh after a key typed into the box: milliseconds from the end of
// the pause to the page in (.first) and to the first frame painted after it
// (.second); negative when it never came. With `watched`, the browser is
// grabbed every few milliseconds meanwhile, and its scroll position read.
QPair<double, double> refresh(Way way, ModulePage *page, QWidget *box, QWebEngineView *view, int round,
                              Watched *watched = nullptr)
{
    QElapsedTimer clock;
    qint64 shownAt = -1;
    QObject scope;
    const double pauseMs = way == Way::WriteOver ? LivePreviewPauseMs : 0;
    if (way == Way::WriteOver) {
        QObject::connect(page, &ModulePage::livePreviewShown, &scope, [&] { shownAt = clock.nsecsElapsed(); });
        clock.start();
        typeKey(box, QChar(u'a' + round % 26));
        if (watched)
            pause(LivePreviewPauseMs - 20);
    } else {
        setLivePreviewOn(false);
        typeKey(box, QChar(u'a' + round % 26));
        setLivePreviewOn(true);
        pause(LivePreviewPauseMs);
        clock.start();
        const QString path = previewFilePath();
        writeTextFile(path, declaredPage(previewPage(page->module(), page->values()).text));
        loadKeepingScroll(view, path, &scope, [&](bool) { shownAt = clock.nsecsElapsed(); });
    }
    if (watched) {
        QList<size_t> pictures; // what the window showed, each change once
        QElapsedTimer after;
        while (shownAt < 0 || after.elapsed() < 300) {
            if (shownAt >= 0 && !after.isValid())
                after.start();
            ++watched->grabs;
            // What the window shows, as its backing store holds it.
            const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
            const QImage img = view->screen()
                                   ->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height())
                                   .toImage();
            if (const QString dir = qEnvironmentVariable("LIVE_BENCH_FRAMES"); !dir.isEmpty())
                img.save(QStringLiteral("%1/%2-%3-%4-%5.png")
                             .arg(dir, page->module().id,
                                  way == Way::WriteOver ? QStringLiteral("over") : QStringLiteral("load"))
                             .arg(round)
                             .arg(watched->grabs, 3, 10, QChar(u'0')));
            const QByteArray bytes(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes());
            const size_t picture = qHash(bytes);
            if (pictures.isEmpty() || pictures.last() != picture)
                pictures << picture;
            watched->blanks += blank(img);
            view->page()->runJavaScript(QStringLiteral("window.scrollY"), [watched](const QVariant &y) {
                ++watched->scrollSamples;
                watched->offScroll += y.toInt() != ScrolledTo;
            });
            pause(8);
            if (clock.elapsed() > 30000)
                return {-1, -1};
        }
        // Pictures shown between the old page and the new one.
        QList<size_t> between = pictures.mid(1, pictures.size() - 2);
        between.removeAll(pictures.first());
        between.removeAll(pictures.last());
        watched->between += int(between.size());
        return {0, 0};
    }
    if (!waitUntil([&] { return shownAt >= 0; }))
        return {-1, -1};
    const qint64 painted = paintedAt(view, clock, round);
    const int y = evaluate(view, QStringLiteral("window.scrollY")).toInt();
    if (y != ScrolledTo)
        std::printf("  refresh %d: scrolled to %d, not %d\n", round, y, ScrolledTo);
    return {shownAt / 1e6 - pauseMs, painted / 1e6 - pauseMs};
}

struct Timed {
    QList<double> loaded, painted;
};

bool timeWay(Way way, ModulePage *page, QWidget *box, QWebEngineView *view, int runs, int firstRound, Timed &timed)
{
    for (int i = 0; i < runs; ++i) {
        const auto [loaded, painted] = refresh(way, page, box, view, firstRound + i);
        if (loaded < 0)
            return false;
        timed.loaded << loaded;
        timed.painted << painted;
        pause(200);
    }
    return true;
}

void line(const char *what, const QList<double> &times)
{
    const Figures f = figures(times);
    std::printf("  %-34s median %4.0f ms (min %.0f, max %.0f)\n", what, f.median, f.min, f.max);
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
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QWebEngineView *view = form3->browser();
        // A window lower than the page, so that it scrolls.
        form3->showNormal();
        form3->resize(800, 300);
        waitUntil([&] { return evaluate(view, QStringLiteral("window.innerHeight")).toInt() <= 300; });
        evaluate(view, QStringLiteral("window.scrollTo(0, %1)").arg(ScrolledTo));
        const QStringList sizes
            = evaluate(view, QStringLiteral("[window.innerHeight, document.documentElement.scrollHeight].join(' ')"))
                  .toString()
                  .split(u' ');
        std::printf("%s: window %d px high, page %s px, scrolled to %d\n", c.name, view->height(),
                    qPrintable(sizes.value(1)), ScrolledTo);
        Timed writeOver, load;
        if (!timeWay(Way::WriteOver, page, box, view, runs, 0, writeOver)
            || !timeWay(Way::Load, page, box, view, runs, 100, load)) {
            std::fprintf(stderr, "%s: a live refresh never came\n", c.name);
            return 1;
        }
        const Figures click = figures(clicks.mid(1));
        std::printf("%s, %d runs each:\n", c.name, runs);
        std::printf("  click to page loaded: first %.0f ms, then median %.0f ms (min %.0f, max %.0f)\n", clicks.first(),
                    click.median, click.min, click.max);
        line("live (written over), to loaded:", writeOver.loaded);
        line("live (written over), to painted:", writeOver.painted);
        line("live (loaded again), to loaded:", load.loaded);
        line("live (loaded again), to painted:", load.painted);
        for (const Way way : {Way::WriteOver, Way::Load}) {
            Watched watched;
            for (int i = 0; i < 5; ++i)
                refresh(way, page, box, view, 200 + i, &watched);
            std::printf("  watch, 5 refreshes %s: %d grabs, %d blank, %d pictures between old and new page; "
                        "%d scroll readings, %d off the position\n",
                        way == Way::WriteOver ? "written over" : "loaded again", watched.grabs, watched.blanks,
                        watched.between, watched.scrollSamples, watched.offScroll);
        }
    }
    closePreviewWindows();
    return 0;
}
