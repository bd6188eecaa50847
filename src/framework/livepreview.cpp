// Live preview in the browsers: the loading that keeps the scroll position.
// The switch is in livepreviewswitch.cpp; the page's half (which browser shows
// its preview, and the refresh itself) in modulepage.cpp.
#include "framework/livepreview.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/engineside.h"
#include "framework/previewwindow.h"
#include "render/shop_runtime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace lanqi {

namespace {

// Chromium's code for a navigation that another one replaced.
constexpr int kReplaced = -3;
// The watcher of a browser's live load in flight, a child of the browser.
constexpr const char *WatcherName = "lanqi_liveLoad";

} // namespace

namespace {

// The watch over one browser's live refresh in flight; a newer one ends it,
// so only the newest page counts. finish() runs `done` once, later, in the
// context, unless the watch has ended before.
struct Watch {
    QPointer<QObject> watcher;
    std::function<void(bool)> finish;
};

Watch startWatch(QWebEngineView *view, QObject *context, const std::function<void(bool)> &done)
{
    endLiveRefresh(view);
    auto *watcher = new QObject(view);
    watcher->setObjectName(QString::fromLatin1(WatcherName));
    // The page that asked goes: so does its watch, at once.
    QObject::connect(context, &QObject::destroyed, watcher, [view] { endLiveRefresh(view); });
    QPointer<QObject> guard(watcher);
    auto finish = [view, guard, context, done](bool ok) {
        if (!guard)
            return;
        view->setUpdatesEnabled(true);
        guard->setObjectName(QString());
        guard->deleteLater();
        QMetaObject::invokeMethod(
            context, [done, ok] { done(ok); }, Qt::QueuedConnection);
    };
    return {guard, finish};
}

QString scrollBack(int x, int y)
{
    return QStringLiteral("if (window.scrollX !== %1 || window.scrollY !== %2) window.scrollTo(%1, %2);").arg(x).arg(y);
}

// Asks every few milliseconds whether the written page has been drawn, for
// at most about ten seconds.
void whenDrawn(QWebEngineView *view, const Watch &watch, int round, int triesLeft)
{
    view->page()->runJavaScript(QStringLiteral("window.lanqiLiveDrawn === %1").arg(round),
                                [view, watch, round, triesLeft](const QVariant &drawn) {
                                    if (!watch.watcher)
                                        return;
                                    if (drawn.toBool() || triesLeft <= 0) {
                                        watch.finish(drawn.toBool());
                                        return;
                                    }
                                    QTimer::singleShot(4, watch.watcher, [view, watch, round, triesLeft] {
                                        whenDrawn(view, watch, round, triesLeft - 1);
                                    });
                                });
}

} // namespace

void engine::endLiveRefresh(QWebEngineView *view)
{
    if (QObject *watcher = view->findChild<QObject *>(QString::fromLatin1(WatcherName), Qt::FindDirectChildrenOnly)) {
        view->setUpdatesEnabled(true);
        delete watcher;
    }
}

void engine::loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                               const std::function<void(bool)> &done)
{
    const Watch watch = startWatch(view, context, done);
    const QUrl url = QUrl::fromLocalFile(file);
    view->page()->runJavaScript(
        QStringLiteral("[window.scrollX, window.scrollY]"), [view, url, watch](const QVariant &where) {
            if (!watch.watcher)
                return;
            const QVariantList xy = where.toList();
            const int x = xy.value(0).toInt();
            const int y = xy.value(1).toInt();
            auto started = std::make_shared<bool>(false);
            QObject::connect(view->page(), &QWebEnginePage::loadingChanged, watch.watcher,
                             [view, x, y, started, watch](const QWebEngineLoadingInfo &info) {
                                 if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                                     *started = true;
                                     return;
                                 }
                                 // What was still loading before this page is not this page.
                                 if (!*started || info.errorCode() == kReplaced)
                                     return;
                                 if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
                                     watch.finish(false);
                                     return;
                                 }
                                 view->page()->runJavaScript(scrollBack(x, y),
                                                             [watch](const QVariant &) { watch.finish(true); });
                             });
            // A plain load, not a reload: a reload asks again for every file the
            // page uses, which the browser holds already.
            view->load(url);
        });
}

void engine::swapKeepingScroll(QWebEngineView *view, const QString &page, QObject *context,
                               const std::function<void(bool)> &done)
{
    static int rounds = 0;
    const int round = ++rounds;
    const Watch watch = startWatch(view, context, done);
    // The browser keeps showing the old page until the new one has loaded and
    // been drawn (or a while has passed): between the two the document is
    // empty for a frame or two.
    view->setUpdatesEnabled(false);
    QTimer::singleShot(LiveFreezeMs, watch.watcher, [view] { view->setUpdatesEnabled(true); });
    // In the page's own world: its timers and the shop runtime's state belong
    // to the document they served and go with it (timers are numbered in
    // order, so each refresh ends those made since the one before); the
    // runtime starts again with the new document. The position is put back
    // as soon as the page has grown to it, and once more when it has loaded;
    // then two frames are asked for, and the drawing of the second marked: by
    // then the first, the whole new page, has reached the browser.
    const QString script = QStringLiteral(
        "(function (page, round) {"
        "  var x = window.scrollX, y = window.scrollY;"
        "  var last = setTimeout(function () {}, 0);"
        "  for (var i = (window.lanqiLiveCleared || 0) + 1; i <= last; ++i) { clearTimeout(i); clearInterval(i); }"
        "  window.lanqiLiveCleared = last;"
        "  delete window.LanqiShop;"
        "  document.open(); document.write(page); document.close();"
        "  var back = function () { if (window.scrollX !== x || window.scrollY !== y) window.scrollTo(x, y); };"
        "  var loaded = function () {"
        "    back();"
        "    requestAnimationFrame(function () { requestAnimationFrame(function () {"
        "      setTimeout(function () { window.lanqiLiveDrawn = round; }, 0); }); });"
        "  };"
        "  back();"
        "  document.addEventListener('DOMContentLoaded', back);"
        "  if (document.readyState === 'complete') loaded(); else window.addEventListener('load', loaded);"
        "  return true;"
        "})(%1, %2)");
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{page}).toJson(QJsonDocument::Compact));
    view->page()->runJavaScript(script.arg(literal.mid(1).chopped(1)).arg(round),
                                [view, watch, round](const QVariant &written) {
                                    if (!watch.watcher)
                                        return;
                                    if (!written.toBool()) {
                                        watch.finish(false);
                                        return;
                                    }
                                    whenDrawn(view, watch, round, 2500);
                                });
}

} // namespace lanqi
