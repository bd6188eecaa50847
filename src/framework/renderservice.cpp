#include "framework/renderservice.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "core/workfolder.h"
#include "framework/boxes.h"
#include "framework/dialogs.h"
#include "framework/engineside.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "render/image_files.h"
#include "render/render_window.h"
#include "render/shop_runtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace lanqi {

RenderService &engine::renderService()
{
    static RenderService *service = [] {
        auto *s = new RenderService;
        s->setParent(QCoreApplication::instance());
        // Pages must go before the browser profile they use is torn down at exit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s, [s] { s->closeWindow(); });
        return s;
    }();
    return *service;
}

RenderService::RenderService() = default;

RenderWindow *makeRenderWindow(const QString &firstPage)
{
    // The default profile keeps nothing on disk either, and it is the one the
    // preview windows use, so a picture the preview has already fetched is not
    // fetched again.
    return new RenderWindow(shopProfile(), nullptr, firstPage);
}

QString renderBitmapPath() { return WorkFolder::file(QStringLiteral("描述图片.bmp")); }

void RenderService::addButton(QPushButton *button) { m_buttons.append(button); }

void RenderService::setSignalBox(QLineEdit *box)
{
    m_signal = box;
    connect(box, &QLineEdit::textChanged, this, [this] { resetButtons(); });
}

void RenderService::setSignal(const QString &text)
{
    if (m_signal)
        setTextAndReact(m_signal, text);
    else
        resetButtons();
}

void RenderService::resetButtons()
{
    m_buttons.removeAll(nullptr);
    for (const auto &button : m_buttons) {
        button->setText(QStringLiteral("生成图片"));
        button->setEnabled(true);
    }
}

void RenderService::setQuality(int quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    Q_EMIT qualityChanged(quality);
}

QMetaObject::Connection RenderService::onQualityChanged(QObject *context, std::function<void(int)> changed)
{
    return connect(this, &RenderService::qualityChanged, context, std::move(changed));
}

RenderWindow *RenderService::window()
{
    if (!m_window) {
        m_window = makeRenderWindow();
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &RenderWindow::pageCompleted, this, &RenderService::onPageCompleted);
        // Queued: the messages and the question are modal, and must not run
        // inside the browser's or the capture's own signals.
        connect(m_window, &RenderWindow::pageFailed, this, &RenderService::onPageFailed, Qt::QueuedConnection);
        connect(m_window, &RenderWindow::captureFailed, this, &RenderService::onCaptureFailed, Qt::QueuedConnection);
        connect(m_window, &RenderWindow::captured, this, &RenderService::onCaptured, Qt::QueuedConnection);
    }
    return m_window;
}

void RenderService::closeWindow()
{
    delete m_window.data();
    endQuiet(QImage());
}

void RenderService::request(QPushButton *button, const QString &page)
{
    endQuiet(QImage());
    setSignal(QString());
    button->setText(QStringLiteral("正在生成"));
    button->setEnabled(false);

    const QString path = previewFilePath();
    QFile::remove(path);
    if (!writeTextFile(path, page, nullptr, Keep::Scratch)) {
        resetButtons();
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入预览文件：") + path, lastSaveError()),
                          QStringLiteral("温馨提示！"));
        return;
    }
    window()->navigate(path);
}

QString RenderService::quietPagePath() { return WorkFolder::file(QStringLiteral("批量生成.htm")); }

void RenderService::renderQuietly(const QString &page, std::function<void(const QImage &)> done)
{
    endQuiet(QImage());
    // A "生成图片" this overtakes will never complete: its button is given back.
    resetButtons();
    // A file of its own: the clean-up timer may delete the preview file at any moment.
    const QString path = quietPagePath();
    QFile::remove(path);
    if (!writeTextFile(path, page, nullptr, Keep::Scratch)) {
        done(QImage());
        return;
    }
    m_quietDone = std::move(done);
    window()->navigate(path);
}

void RenderService::endQuiet(const QImage &image)
{
    m_quietCapturing = false;
    if (auto done = std::exchange(m_quietDone, nullptr))
        done(image);
}

void RenderService::onPageCompleted()
{
    if (m_quietDone) {
        m_quietCapturing = true;
        if (m_window)
            m_window->captureAsync();
        return;
    }
    // The buttons stay busy until the picture is taken: the capture of a
    // long page runs for a while after the page itself is done.
    if (!m_window)
        return;
    m_unloadedNote = m_window->loadTimedOut() ? unloadedAddressesMessage(m_window->unloadedAddresses()) : QString();
    m_window->captureAsync();
}

void RenderService::onPageFailed(const QString &message)
{
    // A quiet render answers its caller with no picture, and the caller
    // reports the row.
    if (m_quietDone) {
        endQuiet(QImage());
        return;
    }
    setSignal(QStringLiteral("恢复按键"));
    dialogs().message(message, QStringLiteral("温馨提示！"));
}

void RenderService::onCaptureFailed(const QString &message)
{
    // The null picture that follows ends a quiet render.
    if (m_quietCapturing)
        return;
    setSignal(QStringLiteral("恢复按键"));
    dialogs().message(message, QStringLiteral("温馨提示！"));
}

void RenderService::onCaptured(const QImage &image)
{
    if (m_quietCapturing) {
        endQuiet(image);
        return;
    }
    // A null picture is a capture that failed (told apart) or that a newer
    // render overtook, whose button is busy again; nothing to offer.
    if (image.isNull())
        return;
    setSignal(QStringLiteral("恢复按键"));
    save(image);
    if (!m_unloadedNote.isEmpty())
        dialogs().message(std::exchange(m_unloadedNote, QString()), QStringLiteral("温馨提示！"));
}

void RenderService::save(const QImage &image)
{
    if (!dialogs().question(QStringLiteral("成功生成图片，是否保存？"), QStringLiteral("恭喜！")))
        return;
    // The previous picture stays until the new one is written whole.
    const QString bmp = renderBitmapPath();
    if (!saveBmp(image, bmp, nullptr, Keep::Scratch)) {
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入图片文件：") + bmp, lastSaveError()),
                          QStringLiteral("温馨提示！"));
        return;
    }
    // The user takes a while choosing where the JPEG goes.
    removeReplacedFiles();
    MainWindowLock lock;
    const QString jpg = saveJpeg(QStringLiteral("保存文件"));
    if (jpg.isEmpty())
        return;
    if (shell())
        shell()->setExportPath(jpg);
    if (BmpFileToJpg(bmp, jpg, m_quality))
        dialogs().message(QStringLiteral("保存成功"), QStringLiteral("系统提示"), Dialogs::Icon::Information);
    else
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入图片文件：") + jpg, lastSaveError()),
                          QStringLiteral("温馨提示！"));
}

} // namespace lanqi
