#include "modules/description/render_flow.h"

#include "core/datafile.h"
#include "core/workfolder.h"
#include "framework/boxes.h"
#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "render/image_files.h"
#include "render/render_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace lanqi {

namespace {

QHash<QString, RenderPageBuilder> &builders()
{
    static QHash<QString, RenderPageBuilder> table;
    return table;
}

// The "生成图片" buttons of 描述一 and of the size chart.
const char16_t *const RenderButtons[] = {u"Command33(5)", u"Command32(7)"};

// Holds the render window and follows it from a loaded page to a saved
// picture. Nothing here waits: each step is a reaction to the renderer.
class RenderFlow : public QObject {
public:
    static RenderFlow &instance()
    {
        static RenderFlow *flow = [] {
            auto *f = new RenderFlow;
            f->setParent(qApp);
            // Pages must go before the browser profile they use is torn down
            // at exit.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, f, [] { closeRenderWindow(); });
            return f;
        }();
        return *flow;
    }

    RenderWindow *window()
    {
        if (!m_window) {
            m_window = makeRenderWindow();
            m_window->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_window, &RenderWindow::pageCompleted, this, &RenderFlow::onPageCompleted);
            // Queued: the question below is modal, and must not run inside the
            // capture's own signal.
            connect(m_window, &RenderWindow::captured, this, &RenderFlow::onCaptured, Qt::QueuedConnection);
        }
        return m_window;
    }

    void close()
    {
        delete m_window.data();
    }

private:
    void onPageCompleted()
    {
        setRenderSignal(QStringLiteral("恢复按键"));
        if (m_window)
            m_window->captureAsync();
    }

    void onCaptured(const QImage &image)
    {
        // A null picture is a capture that failed or that a newer render
        // overtook; there is nothing to offer.
        if (image.isNull())
            return;
        if (!dialogs().question(QStringLiteral("成功生成图片，是否保存？"), QStringLiteral("恭喜！")))
            return;
        save(image);
    }

    static void save(const QImage &image)
    {
        const QString bmp = renderBitmapPath();
        QFile::remove(bmp);
        if (!saveBmp(image, bmp))
            return;
        MainWindowLock lock;
        const QString jpg = saveJpeg(QStringLiteral("保存文件"));
        if (jpg.isEmpty())
            return;
        if (shell())
            shell()->setExportPath(jpg);
        if (BmpFileToJpg(bmp, jpg, pictureQuality()))
            dialogs().message(QStringLiteral("保存成功"), QStringLiteral("系统提示"), Dialogs::Icon::Information);
    }

    QPointer<RenderWindow> m_window;
};

void resetButton(QPushButton *button)
{
    button->setText(QStringLiteral("生成图片"));
    button->setEnabled(true);
}

} // namespace

bool registerRenderPage(const char *id, RenderPageBuilder builder)
{
    builders().insert(QString::fromLatin1(id), builder);
    return true;
}

RenderPageBuilder renderPageBuilder(const QString &moduleId) { return builders().value(moduleId); }

RenderWindow *makeRenderWindow()
{
    // The default profile keeps nothing on disk either, and it is the one the
    // preview windows use, so a picture the preview has already fetched is not
    // fetched again.
    auto *window = new RenderWindow(QWebEngineProfile::defaultProfile());
    return window;
}

RenderWindow *renderWindow() { return RenderFlow::instance().window(); }

void closeRenderWindow() { RenderFlow::instance().close(); }

QString renderBitmapPath() { return WorkFolder::file(QStringLiteral("描述图片.bmp")); }

QWidget *findDescriptionControl(const QString &name)
{
    if (shell() && shell()->mainWindow())
        if (auto *w = shell()->mainWindow()->findChild<QWidget *>(name))
            return w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (auto *w = top->findChild<QWidget *>(name))
            return w;
    }
    return nullptr;
}

void setRenderSignal(const QString &text)
{
    auto *box = findDescriptionControl<QLineEdit>(QString::fromUtf16(RenderSignalBox));
    if (!box) {
        // A size chart on its own has no signal box; its reaction still runs.
        resetRenderButtons();
        return;
    }
    setTextAndReact(box, text);
}

void resetRenderButtons()
{
    for (const char16_t *name : RenderButtons)
        if (auto *button = findDescriptionControl<QPushButton>(QString::fromUtf16(name)))
            resetButton(button);
}

int pictureQuality()
{
    // The list offers only whole numbers; the start value stands in when
    // 描述一 is not there to ask.
    if (auto *combo = findDescriptionControl<QComboBox>(QStringLiteral("Combo7(0)"))) {
        bool ok = false;
        const int quality = combo->currentText().toInt(&ok);
        if (ok)
            return quality;
    }
    return 80;
}

void requestRender(ModulePage &page, int buttonIndex)
{
    const RenderPageBuilder build = renderPageBuilder(page.module().id);
    QPushButton *button = page.button(buttonIndex);
    if (!build || !button)
        return;
    setRenderSignal(QString());
    button->setText(QStringLiteral("正在生成"));
    button->setEnabled(false);

    const Outcome render = build(page.module(), page.values());
    if (!render.ok()) {
        resetButton(button);
        dialogs().message(render.error, render.errorTitle);
        return;
    }
    const QString path = previewFilePath();
    QFile::remove(path);
    if (!writeTextFile(path, render.text)) {
        resetButton(button);
        dialogs().message(QStringLiteral("无法写入预览文件：") + path, QStringLiteral("温馨提示！"));
        return;
    }
    renderWindow()->navigate(path);
}

void clearGrid(QGridLayout *grid)
{
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w->objectName().isEmpty())
            delete w;
        delete item;
    }
}

} // namespace lanqi
