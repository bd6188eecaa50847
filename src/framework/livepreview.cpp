// Live preview: the switch, the loading that keeps the scroll position, and
// the page's half (which browser shows its preview, and the refresh itself).
#include "framework/livepreview.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace lanqi {

namespace {

// Chromium's code for a navigation that another one replaced.
constexpr int kReplaced = -3;
// The watcher of a browser's live load in flight, a child of the browser.
constexpr const char *WatcherName = "lanqi_liveLoad";

// Every page's switch follows the setting.
class SwitchBoard : public QObject {
    Q_OBJECT
public:
    static SwitchBoard &instance()
    {
        static SwitchBoard board;
        return board;
    }
Q_SIGNALS:
    void changed(bool on);
};

} // namespace

bool livePreviewOn() { return Settings::text(keys::LivePreview).trimmed().toLower() != QLatin1String("false"); }

void setLivePreviewOn(bool on)
{
    if (on == livePreviewOn())
        return;
    Settings::setText(keys::LivePreview, on ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT SwitchBoard::instance().changed(on);
}

QCheckBox *livePreviewSwitch(QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("实时预览"), parent);
    box->setObjectName(QStringLiteral("实时预览"));
    box->setToolTip(QStringLiteral("打开的预览随输入自动更新"));
    // A click here must not take the focus from the box being typed in.
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(livePreviewOn());
    QObject::connect(box, &QCheckBox::toggled, box, [](bool on) { setLivePreviewOn(on); });
    QObject::connect(&SwitchBoard::instance(), &SwitchBoard::changed, box, [box](bool on) {
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    return box;
}

void loadKeepingScroll(QWebEngineView *view, const QString &file, QObject *context,
                       const std::function<void(bool)> &done)
{
    // A load still on its way is forgotten: only the newest page counts.
    delete view->findChild<QObject *>(QString::fromLatin1(WatcherName), Qt::FindDirectChildrenOnly);
    auto *watcher = new QObject(view);
    watcher->setObjectName(QString::fromLatin1(WatcherName));
    QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);

    const QUrl url = QUrl::fromLocalFile(file);
    auto finish = [watcher, context, done](bool ok) {
        watcher->setObjectName(QString());
        watcher->deleteLater();
        QMetaObject::invokeMethod(
            context, [done, ok] { done(ok); }, Qt::QueuedConnection);
    };
    const auto world = QWebEngineScript::ApplicationWorld;
    view->page()->runJavaScript(
        QStringLiteral("[window.scrollX, window.scrollY]"), world,
        [view, url, watcher = QPointer<QObject>(watcher), finish, world](const QVariant &where) {
            if (!watcher)
                return;
            const QVariantList xy = where.toList();
            const int x = xy.value(0).toInt();
            const int y = xy.value(1).toInt();
            auto started = std::make_shared<bool>(false);
            QObject::connect(view->page(), &QWebEnginePage::loadingChanged, watcher,
                             [view, x, y, started, finish, world](const QWebEngineLoadingInfo &info) {
                                 if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                                     *started = true;
                                     return;
                                 }
                                 // What was still loading before this page is not this page.
                                 if (!*started || info.errorCode() == kReplaced)
                                     return;
                                 if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
                                     finish(false);
                                     return;
                                 }
                                 // A reload has put the position back already; a page
                                 // that has grown only now is scrolled here.
                                 view->page()->runJavaScript(
                                     QStringLiteral("if (window.scrollX !== %1 || window.scrollY !== %2) "
                                                    "window.scrollTo(%1, %2);")
                                         .arg(x)
                                         .arg(y),
                                     world, [finish](const QVariant &) { finish(true); });
                             });
            if (view->url() == url)
                view->triggerPageAction(QWebEnginePage::Reload);
            else
                view->load(url);
        });
}

QWebEngineView *ModulePage::showingPreview() const
{
    if (m_browser) {
        const bool covered = m_cover && m_cover->isVisible();
        return m_browser->isVisible() && !covered ? m_browser : nullptr;
    }
    PreviewWindow *w = loadedPreviewWindow(m_module.previewWindow);
    return w && w->isVisible() && w->shownFor() == this ? w->browser() : nullptr;
}

void ModulePage::followTyping()
{
    if (m_liveTimer && livePreviewOn() && showingPreview())
        m_liveTimer->start();
}

void ModulePage::refreshLivePreview()
{
    QWebEngineView *view = livePreviewOn() ? showingPreview() : nullptr;
    if (!view)
        return;
    // Whatever the form lacks (a refused requirement) says nothing here: the
    // page shown stays until the form makes one again or "预览效果" is clicked.
    const Outcome page = previewPage(m_module, values());
    if (!page.ok())
        return;
    const bool onTab = view == m_browser;
    const QString path
        = onTab && !m_module.tabPreview.file.isEmpty() ? WorkFolder::file(m_module.tabPreview.file) : previewFilePath();
    if (!writeTextFile(path, declaredPage(page.text)))
        return;
    const bool scratch = m_module.previewArmsTimer;
    loadKeepingScroll(view, path, this, [this, path, scratch](bool ok) {
        // The scratch page goes once the browser has read it, as the clean-up
        // would take it a little later.
        if (scratch)
            QFile::remove(path);
        if (ok)
            Q_EMIT livePreviewShown();
    });
}

} // namespace lanqi

#include "livepreview.moc"
