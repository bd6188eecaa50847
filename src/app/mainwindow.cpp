#include "app/mainwindow.h"

#include "app/catalogue.h"
#include "app/inputfilter.h"
#include "app/scratchpages.h"
#include "core/datafile.h"
#include "core/workfolder.h"
#include "framework/engine.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lanqi {

namespace {

QIcon programIcon()
{
    QPixmap pix(32, 32);
    pix.fill(QColor(0x8F, 0x6E, 0x41));
    QPainter p(&pix);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(pix.rect(), Qt::AlignCenter, QStringLiteral("岚"));
    return QIcon(pix);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("岚栖淘宝装修助手1.0.6"));
    setWindowIcon(programIcon());
    // Fixed single border, minimize button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(992, 680);
    setShell(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_catalogue = new Catalogue(this);
    layout->addWidget(m_catalogue->mainTabs());
    QTabWidget *tabs = m_catalogue->mainTabs();
    {
        QSignalBlocker block(tabs);
        QWidget *placeholder = tabs->widget(0);
        tabs->removeTab(0);
        delete placeholder;
        tabs->insertTab(0, buildHomePage(), QStringLiteral("首页"));
        tabs->setCurrentIndex(0);
    }

    // Shared hidden boxes: work box, skeleton, import and export paths.
    auto hiddenText = [this](const QString &name, const QString &text) {
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(name);
        box->setPlainText(text);
        box->hide();
    };
    hiddenText(QStringLiteral("RichTextBox1(1)"), QString());
    hiddenText(QStringLiteral("RichTextBox1(2)"), previewSkeleton());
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
    WorkFolder::ensure();
    m_filter = new InputFilter(this);
    qApp->installEventFilter(m_filter);
    setUpTray();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    writeScratchPages();
    m_timer->start(); // deletes the start-up pages once their browsers have them
}

void MainWindow::writeScratchPages()
{
    struct Page {
        QString file;
        QString browser;
        QString text;
    };
    const QList<Page> pages = {
        {QStringLiteral("caidanGG.htm"), QStringLiteral("WebBrowser4"), newsPanelPage()},
        {QStringLiteral("372810469.htm"), QStringLiteral("WebBrowser3"), navigationStartPage()},
        {QStringLiteral("372810469a.htm"), QStringLiteral("WebBrowser2"), serviceStartPage()},
    };
    for (const auto &p : pages) {
        const QString path = WorkFolder::file(p.file);
        QFile::remove(path);
        writeTextFile(path, p.text);
        if (auto *view = findChild<QWebEngineView *>(p.browser))
            view->load(QUrl::fromLocalFile(path));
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

void MainWindow::setImportPath(const QString &path) { m_importPath->setText(path); }
void MainWindow::setExportPath(const QString &path) { m_exportPath->setText(path); }

ModulePage *MainWindow::modulePage(const QString &id) const { return m_catalogue->page(id); }

QWidget *MainWindow::buildHomePage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *news = viewerBrowser(QStringLiteral("WebBrowser4"), page);
    news->setFixedSize(560, 350);
    layout->addWidget(news, 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("软件版本:")));
    auto *version = new QLabel(versionText());
    version->setObjectName(QStringLiteral("Label26(3)"));
    row->addWidget(version);
    row->addStretch();
    info->addLayout(row);
    info->addStretch();
    layout->addLayout(info, 1);
    // The start-up pages of the navigation and customer-service previews.
    for (const char *name : {"WebBrowser3", "WebBrowser2"}) {
        auto *view = viewerBrowser(QString::fromLatin1(name), this);
        view->hide();
    }
    return page;
}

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
    for (QWidget *w : QApplication::topLevelWidgets())
        if (objectNames.contains(w->objectName()) && w->isVisible())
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
    if (event->spontaneous() && !m_shutDown) {
        // The close box only hides the window; without a notification area it
        // is minimized instead, so it can always be brought back.
        event->ignore();
        if (m_tray)
            hide();
        else
            showMinimized();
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
    closeWindows({QStringLiteral("Form4"), QStringLiteral("Form5"), QStringLiteral("Form6"),
                  QStringLiteral("frmMain")});
    if (m_filter)
        qApp->removeEventFilter(m_filter);
    if (m_tray)
        m_tray->hide();
    close();
    QCoreApplication::quit();
}

} // namespace lanqi
