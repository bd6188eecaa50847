// The page builder's action half: preview, generate and copy for any module,
// through the engine, the dialog seam and the preview windows or the module's
// own browser (the data-file actions are in pagedatafiles.cpp).
#include "framework/modulepage.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/colourpair.h"
#include "framework/dialogs.h"
#include "framework/livepreview.h"
#include "framework/pagebinder.h"
#include "framework/pagehooks.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "framework/shell.h"
#include "framework/webside.h"
#include "render/shop_runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <limits>

namespace lanqi {

ModulePage::ModulePage(const Module &module, QWidget *parent)
    : QWidget(parent)
    , m_module(module)
    , m_hooks(pageHooks(module.id))
    , m_model(new FormModel(module, this))
    , m_binder(new PageBinder(*m_model, this))
{
    connect(m_binder, &PageBinder::edited, this, &ModulePage::boxEdited);
    if (std::any_of(module.buttons.cbegin(), module.buttons.cend(),
                    [](const Button &b) { return b.action == Action::Preview; })) {
        m_liveTimer = new QTimer(this);
        m_liveTimer->setSingleShot(true);
        m_liveTimer->setInterval(LivePreviewPauseMs);
        connect(m_liveTimer, &QTimer::timeout, this, &ModulePage::refreshLivePreview);
        connect(this, &ModulePage::boxEdited, this, &ModulePage::followTyping);
    }
    build();
    if (m_hooks && m_hooks->setup)
        m_hooks->setup(*this);
    setUpKeeping();
}

// A pending draft is written while the form is still there; the binder goes
// next: the widgets it watches may still signal while they go.
ModulePage::~ModulePage()
{
    flushDraft();
    delete m_binder;
}

QString ModulePage::text(const QString &name) const
{
    if (m_model->hasBox(name))
        return m_model->text(name);
    // The page's own work boxes and the code box.
    if (auto exact = m_exact.constFind(name); exact != m_exact.cend())
        return *exact;
    QWidget *w = name == m_module.codeBox ? m_code : m_boxes.value(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

void ModulePage::setText(const QString &name, const QString &text)
{
    if (m_model->hasBox(name)) {
        m_model->setText(name, text);
        return;
    }
    QWidget *w = m_boxes.value(name);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        // Read back as set: a text document would turn CR LF into LF.
        const QScopedValueRollback setting(m_settingExact, true);
        e->setPlainText(text);
        m_exact.insert(name, text);
    }
}

QGroupBox *ModulePage::frame(const QString &name) const { return qobject_cast<QGroupBox *>(m_controls.value(name)); }

Swatch *ModulePage::swatch(const QString &name) const { return qobject_cast<Swatch *>(m_controls.value(name)); }

void ModulePage::runAction(int index)
{
    const Button *b = m_module.button(index);
    QPushButton *button = m_buttons.value(index);
    if (!b || !button)
        return;
    if (b->action == Action::Render) {
        const Outcome page = m_module.renderPage(m_module, values());
        if (!page.ok()) {
            showOutcomeError(page);
            return;
        }
        renderService().request(button, page.text);
        return;
    }
    // The button reads its busy caption and stays disabled while it runs.
    if (!b->busyCaption.isEmpty()) {
        m_busy = button;
        m_busyCaption = b->caption;
        button->setText(b->busyCaption);
        button->setEnabled(false);
    }
    switch (b->action) {
    case Action::Preview: preview(); break;
    case Action::Generate: generate(); break;
    case Action::Copy: copy(b); break;
    case Action::Import: importData(); break;
    case Action::Export: exportData(); break;
    case Action::Render: break;
    case Action::Custom:
        if (m_hooks)
            if (const auto run = m_hooks->buttons.value(index))
                run(*this);
        break;
    }
    endBusy();
}

void ModulePage::endBusy()
{
    if (!m_busy)
        return;
    m_busy->setText(m_busyCaption);
    m_busy->setEnabled(true);
    m_busy = nullptr;
}

void ModulePage::showOutcomeError(const Outcome &o)
{
    endBusy();
    dialogs().message(o.error, o.errorTitle);
}

void ModulePage::setWorkText(const QString &text, bool shared)
{
    if (!shared && m_boxes.contains(m_module.workBox)) {
        setText(m_module.workBox, text);
        return;
    }
    if (QPlainTextEdit *box = shell() ? shell()->workBox() : nullptr)
        box->setPlainText(text);
}

void ModulePage::showCodeFrame(bool code)
{
    if (m_module.tabPreview.codeFrame.isEmpty())
        return;
    if (QWidget *frame = m_controls.value(m_module.tabPreview.codeFrame))
        frame->setVisible(code);
    if (m_browserFrame)
        m_browserFrame->setVisible(!code);
}

bool ModulePage::showOnTab(const QString &page, bool fromGenerate)
{
    const TabPreview &tp = m_module.tabPreview;
    const QString path = tp.file.isEmpty() ? previewFilePath() : WorkFolder::file(tp.file);
    QFile::remove(path);
    if (!writeTextFile(path, declaredPage(page), nullptr, Keep::Scratch)) {
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入预览文件：") + path, lastSaveError()),
                          QStringLiteral("温馨提示！"));
        return false;
    }
    webSide()->load(m_browser, QUrl::fromLocalFile(path));
    if (fromGenerate && m_cover)
        m_cover->hide();
    return true;
}

void ModulePage::preview()
{
    // The click shows the form as it stands: a live refresh pending or on its
    // way has nothing to add.
    if (m_liveTimer) {
        m_liveTimer->stop();
        if (QWebEngineView *view = showingPreview())
            endLiveRefresh(view);
    }
    Outcome page;
    if (m_module.substituteBeforeSkeleton) {
        // The module's work box holds its substituted code, complete or not; the
        // page around it is built in the shared work box.
        const Outcome code = generateCode(m_module, values());
        setWorkText(code.text);
        if (!code.ok()) {
            showOutcomeError(code);
            return;
        }
        page = Outcome{pageWithCode(code.text), {}, {}};
        setWorkText(page.text, true);
    } else {
        page = previewPage(m_module, values());
        if (auto *own = qobject_cast<QPlainTextEdit *>(m_boxes.value(m_module.tabPreview.workBox)))
            own->setPlainText(page.text);
        else
            setWorkText(page.text);
        if (!page.ok()) {
            showOutcomeError(page);
            return;
        }
    }
    if (m_module.previewsOnTab()) {
        showCodeFrame(false);
        if (!showOnTab(page.text, false))
            return;
    } else {
        if (m_module.previewSize.isValid()) {
            closePreviewWindows();
            previewWindow(m_module.previewWindow)->setFixedClientSize(m_module.previewSize);
        }
        if (!showPreview(page.text, m_module.previewWindow, this)) {
            dialogs().message(
                saveFailureMessage(QStringLiteral("无法写入预览文件：") + previewFilePath(), lastSaveError()),
                QStringLiteral("温馨提示！"));
            return;
        }
    }
    if (m_module.previewArmsTimer && shell())
        shell()->armCleanupTimer();
}

void ModulePage::generate()
{
    const Outcome code = generateCode(m_module, values());
    setWorkText(code.text);
    if (!code.ok()) {
        showOutcomeError(code);
        return;
    }
    m_code->setPlainText(code.text);
    const Values cut = extractedValues(m_module, code.text);
    for (auto it = cut.cbegin(); it != cut.cend(); ++it)
        setText(it.key(), it.value());
    for (const auto &b : m_module.buttons)
        if (b.action == Action::Copy)
            m_buttons.value(b.index)->setEnabled(true);
    showCodeFrame(true);
    const bool shown = m_module.tabPreview.onGenerate && showOnTab(code.text, true);
    endBusy();
    dialogs().message(m_module.generatedMessage, QStringLiteral("恭喜"));
    if (shown) {
        // The preview file goes once the message is closed and the browser has
        // read it, whichever comes later.
        const QString path
            = m_module.tabPreview.file.isEmpty() ? previewFilePath() : WorkFolder::file(m_module.tabPreview.file);
        if (webSide()->url(m_browser) == QUrl::fromLocalFile(path) && !webSide()->isLoading(m_browser)) {
            QFile::remove(path);
        } else {
            auto *once = new QObject(this);
            webSide()->onLoadFinished(m_browser, once, [path, once](bool) {
                QFile::remove(path);
                once->deleteLater();
            });
        }
    }
}

void ModulePage::copy(const Button *button)
{
    showCodeFrame(true);
    const QString source = button && !button->copyBox.isEmpty() ? text(button->copyBox) : m_code->toPlainText();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(source);
    const QString message = button && !button->message.isEmpty() ? button->message : m_module.copiedMessage;
    dialogs().message(message, QStringLiteral("恭喜"));
}

void ModulePage::afterColourPick()
{
    if (m_module.previewAfterColourPick)
        preview();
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
    const QString html = declaredPage(page.text);
    const auto shown = [this](bool ok) {
        if (ok)
            Q_EMIT livePreviewShown();
    };
    // The browser shows a page of this preview: the new one is written over
    // it, which is quicker than loading it and shows no blank page between.
    // The shop's own scripts (remote assets) are not ours to start twice.
    const bool ours = webSide()->url(view).isLocalFile() && !webSide()->isLoading(view);
    if (ours && Settings::text(keys::PreviewAssets) != QLatin1String("remote")) {
        swapKeepingScroll(view, html, this, shown);
        return;
    }
    const bool onTab = view == m_browser;
    const QString path
        = onTab && !m_module.tabPreview.file.isEmpty() ? WorkFolder::file(m_module.tabPreview.file) : previewFilePath();
    if (!writeTextFile(path, html, nullptr, Keep::Scratch))
        return;
    const bool scratch = m_module.previewArmsTimer;
    loadKeepingScroll(view, path, this, [path, scratch, shown](bool ok) {
        // The scratch page goes once the browser has read it, as the clean-up
        // would take it a little later.
        if (scratch)
            QFile::remove(path);
        shown(ok);
    });
}

} // namespace lanqi
