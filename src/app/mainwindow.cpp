#include "app/mainwindow.h"

#include "app/catalogue.h"
#include "app/home/homepage.h"
#include "app/inputfilter.h"
#include "app/scratchpages.h"
#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/browserstart.h"
#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lanqi {

namespace {

QIcon programIcon()
{
    // The picture of the menu entry and the installer, in the sizes drawn for it.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf16(ProgramTitle) + versionText());
    setWindowIcon(programIcon());
    // Fixed single border, minimize button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(992, 680);
    setShell(this);
    // The window shows first; its browsers (the news panel's) start after.
    holdBrowsersUntilPainted(this);

    // Shared hidden boxes: work box, skeleton, import and export paths, and
    // the signal box that gives the "生成图片" buttons back.
    auto hiddenText = [this](const QString &name) {
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(name);
        box->hide();
        return box;
    };
    m_workBox = hiddenText(QStringLiteral("RichTextBox1(1)"));
    QPlainTextEdit *skeleton = hiddenText(QStringLiteral("RichTextBox1(2)"));
    auto *signal = new QLineEdit(QString::fromUtf16(RenderSignalDefault), this);
    signal->setObjectName(QString::fromUtf16(RenderSignalBox));
    signal->hide();
    // What only the browsers use is set up just before they start, first of
    // all (the start-up pages before the news panel loads its own): that took
    // a tenth of the window's start.
    whenBrowsersMayStart(this, [this, skeleton, signal] {
        skeleton->setPlainText(previewSkeleton());
        renderService().setSignalBox(signal);
        writeScratchPages();
        m_timer->start(); // deletes the start-up pages once their browsers have them
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    const PageEntry home{QStringLiteral("home"), QStringLiteral("首页"), {0}, [] { return new HomePage; }};
    m_catalogue = new Catalogue(this, {home});
    layout->addWidget(m_catalogue->mainTabs());
    m_importPath = new QLineEdit(this);
    m_importPath->setObjectName(QStringLiteral("路径"));
    m_importPath->hide();
    m_exportPath = new QLineEdit(this);
    m_exportPath->setObjectName(QStringLiteral("路径1"));
    m_exportPath->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::cleanScratchFiles);

    startUp();
}

MainWindow::~MainWindow()
{
    if (shell() == this)
        setShell(nullptr);
}

void MainWindow::startUp()
{
    QFile::remove(WorkFolder::file(QStringLiteral("www1.htm")));
    // Those of an earlier run go now; this run's are written once the window
    // shows (see the constructor).
    for (const QString &name : scratchPageNames())
        QFile::remove(WorkFolder::file(name));
    WorkFolder::ensure();
    m_filter = new InputFilter(this);
    qApp->installEventFilter(m_filter);
    setUpTray();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

QStringList MainWindow::scratchPageNames()
{
    QStringList names{QStringLiteral("caidanGG.htm")};
    for (const Module *m : allModules())
        if (!m->tabPreview.startupFile.isEmpty())
            names << m->tabPreview.startupFile;
    return names;
}

void MainWindow::writeScratchPages()
{
    // The news panel loads its page once its browser starts.
    const QString news = WorkFolder::file(QStringLiteral("caidanGG.htm"));
    if (!QFile::exists(news))
        writeTextFile(news, newsPanelPage(), nullptr, Keep::Scratch);
    // The modules with a browser of their own show their default page from the
    // start; their pages load it when they are first shown. A page shown
    // before this (only a test can) may have written its own preview there.
    for (const Module *m : allModules()) {
        if (m->tabPreview.startupFile.isEmpty())
            continue;
        const QString path = WorkFolder::file(m->tabPreview.startupFile);
        if (!QFile::exists(path))
            writeTextFile(path, declaredPage(previewPage(*m, defaultValues(*m)).text), nullptr, Keep::Scratch);
    }
}

void MainWindow::cleanScratchFiles()
{
    for (const char *name : {"372810469.htm", "372810469a.htm", "yl.htm", "caidanGG.htm", "shanctup.htm"})
        QFile::remove(WorkFolder::file(QString::fromLatin1(name)));
    m_timer->stop();
}

void MainWindow::armCleanupTimer()
{
    if (!m_timer->isActive())
        m_timer->start();
}

void MainWindow::setImportPath(const QString &path)
{
    m_importPath->setText(path);
    m_lastFolder = QFileInfo(path).absolutePath();
}

void MainWindow::setExportPath(const QString &path)
{
    m_exportPath->setText(path);
    m_lastFolder = QFileInfo(path).absolutePath();
}

ModulePage *MainWindow::modulePage(const QString &id) const { return m_catalogue->page(id); }

void MainWindow::setUpTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(trayTip());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Mnu_Menu"));
    menu->addAction(QStringLiteral("显示"), this, &MainWindow::showFromTray);
    menu->addSeparator();
    menu->addAction(QStringLiteral("隐藏"), this, &MainWindow::hideToTray);
    menu->addSeparator();
    menu->addAction(QStringLiteral("退出"), this, &MainWindow::shutdown);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayClicked();
        else if (reason == QSystemTrayIcon::DoubleClick)
            showFromTray();
    });
    m_tray->show();
}

void MainWindow::closeWindows(const QStringList &objectNames)
{
    // Every loaded one, shown or not: the update window Form4 is never shown
    // and closing it drops a running check.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (objectNames.contains(w->objectName()))
            w->close();
}

void MainWindow::showFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::trayClicked()
{
    hide();
    closePreviewWindow(PreviewWindowKind::Form3);
    closeWindows({QStringLiteral("Form4"), QStringLiteral("Form5")});
}

void MainWindow::hideToTray()
{
    hide();
    closePreviewWindows();
    closeWindows({QStringLiteral("Form4"), QStringLiteral("Form5"), QStringLiteral("Form6")});
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous() && !m_shutDown && m_tray) {
        // The close box only hides the window to the tray, from where it can
        // be brought back. Without a notification area there would be no way
        // back, so there the close box quits in order.
        event->ignore();
        hide();
        return;
    }
    shutdown();
    event->accept();
}

void MainWindow::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    hide();
    closePreviewWindows();
    closeWindows(
        {QStringLiteral("Form4"), QStringLiteral("Form5"), QStringLiteral("Form6"), QStringLiteral("frmMain")});
    if (m_filter)
        qApp->removeEventFilter(m_filter);
    if (m_tray)
        m_tray->hide();
    close();
    QCoreApplication::quit();
}

} // namespace lanqi
