// "模块选择": a package is read, deciphered and checked on a worker thread (it
// may be as large as the reader's cap), then the page resets its fields, takes
// the header and the template and previews the module.
#include "modules/other/diy.h"

#include "engine/engine.h"
#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/shell.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace lanqi::diy {

namespace {

constexpr int PreviewButton = 0;
constexpr int GenerateButton = 1;
constexpr int LoadButton = 5;

// One load in flight, owned by the page: a page destroyed meanwhile waits for
// the worker instead of leaving it to write into a result that is gone.
class PackageLoad : public QObject {
public:
    // quiet: a load the user did not ask for just now (a draft's package):
    // no preview and no message.
    PackageLoad(ModulePage &page, const QString &path, bool quiet = false)
        : QObject(&page)
        , m_page(page)
        , m_quiet(quiet)
    {
        const Secrets secrets = Secrets::fromSettings();
        m_thread = QThread::create([this, path, secrets] { m_result = loadPackageFile(path, secrets); });
        connect(m_thread, &QThread::finished, this, [this] {
            finish();
            deleteLater();
        });
        // No second load until this one is in.
        m_page.button(LoadButton)->setEnabled(false);
        m_thread->start();
    }
    ~PackageLoad() override
    {
        m_thread->wait();
        delete m_thread;
    }

private:
    void finish();
    void show(const Package &package);

    ModulePage &m_page;
    bool m_quiet;
    QThread *m_thread = nullptr;
    ReadResult m_result;
};

void PackageLoad::finish()
{
    m_page.button(LoadButton)->setEnabled(true);
    if (m_result.status == ReadStatus::Ok || m_result.status == ReadStatus::NotPackage)
        m_page.setText(QStringLiteral("Text23"), scratchPath());
    if (!m_result.ok()) {
        if (m_quiet)
            return;
        // The module loaded before stays as it was.
        const Notice notice = refusalNotice(m_result.status);
        dialogs().message(notice.text, notice.title);
        return;
    }
    show(m_result.package);
}

void PackageLoad::show(const Package &package)
{
    // Every load starts from the hidden and disabled state: the form empties
    // the header boxes, which runs their rules with the empty text, then
    // takes the package's lines and template.
    if (QTabWidget *tabs = m_page.tabs())
        tabs->setCurrentIndex(0);
    applyPackageTexts(m_page.model(), package.header, package.templateText);
    m_page.button(PreviewButton)->setEnabled(true);
    m_page.button(GenerateButton)->setEnabled(true);
    if (m_quiet)
        return;

    m_page.preview();
    if (shell() && shell()->mainWindow()) {
        shell()->mainWindow()->raise();
        shell()->mainWindow()->activateWindow();
    }
}

} // namespace

void reloadPackage(ModulePage &page)
{
    const QString path = page.text(QStringLiteral("Text22"));
    if (QFileInfo(path).isFile())
        new PackageLoad(page, path, true);
}

void choosePackage(ModulePage &page)
{
    // The scratch file of the last package goes before another is chosen.
    removeScratch();
    QString path;
    {
        MainWindowLock lock;
        path = openDataFile(QStringLiteral("打开文件"));
    }
    if (path.isEmpty()) {
        page.setText(QStringLiteral("Text22"), QStringLiteral("你取消了打开"));
        return;
    }
    page.setText(QStringLiteral("Text22"), path);
    new PackageLoad(page, path);
}

} // namespace lanqi::diy
