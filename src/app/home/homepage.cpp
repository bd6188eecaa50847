/*
 * Builds the home page as a grid: tool buttons above picture buttons in the left column, the news
 * panel in the middle, the information panel on the right and a row of tutorial buttons across the
 * bottom. Every Command28 button calls openTool, which looks its index up in the fixed tools, then
 * the maximized tools, and otherwise hands the tutorial addresses to the system's browser. Fixed
 * tools reuse the Form7 preview window sized from twips, maximized tools the Form3 window after
 * Form7 is closed. Both update-check triggers go through startUpdateCheck, which hands
 * UpdateWindow the check button and the hidden page-copy box.
 */
#include "app/home/homepage.h"

#include "app/feedback/mailwindow.h"
#include "app/home/homelinks.h"
#include "app/home/hometools.h"
#include "app/home/newspanel.h"
#include "app/home/updatewindow.h"
#include "app/home/uploadpage.h"
#include "core/savefile.h"
#include "framework/dialogs.h"
#include "framework/previewwindow.h"
#include "framework/shell.h"
#include "framework/systembrowser.h"
#include "framework/webside.h"
#include "net/updatecheck.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lanqi {

namespace {

QGroupBox *frame(int index, const QString &caption)
{
    auto *box = new QGroupBox(caption);
    // The index only tells the group boxes apart in their object names, Frame13(76) to
    // Frame13(81).
    box->setObjectName(QStringLiteral("Frame13(%1)").arg(index));
    return box;
}

QLabel *caption(const QString &text) { return new QLabel(text); }

// Does nothing without a shell or a main window; otherwise it sends the main window back so the
// preview window just raised stays in front.
void lowerMainWindow()
{
    if (shell() && shell()->mainWindow())
        shell()->mainWindow()->lower();
}

} // namespace

LinkLabel::LinkLabel(const QString &objectName, const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color:#0000FF;text-decoration:underline"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the label counts, so a press dragged off the label opens
    // nothing; the base class still sees every release.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home"));
    // Row 2 is left empty with the stretch so extra height collects below the tutorials, and
    // column 2, the information panel, takes extra width.
    auto *grid = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(buildTools());
    // The picture frame gets the stretch so it, not the tool frame, grows with the column.
    left->addWidget(buildPictures(), 1);
    grid->addLayout(left, 0, 0);
    grid->addWidget(buildNews(), 0, 1);
    grid->addWidget(buildInfo(), 0, 2);
    // The tutorial row spans all three columns.
    grid->addWidget(buildTutorials(), 1, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    // The news page text of the last update check, kept as it always was.
    m_pageCopy = new QPlainTextEdit(this);
    m_pageCopy->setObjectName(QStringLiteral("菜单广告(3)"));
    m_pageCopy->hide();
}

QWebEngineView *HomePage::newsBrowser() const { return m_news->browser(); }

QWidget *HomePage::welcomeCover() const { return m_news->cover(); }

QPushButton *HomePage::toolButton(int index)
{
    // at() expects an index from 0 to 17, the range of homeButtonCaptions.
    auto *button = new QPushButton(homeButtonCaptions().at(index));
    button->setObjectName(QStringLiteral("Command28(%1)").arg(index));
    // Buttons 9 and up are the tutorial buttons, drawn taller.
    button->setMinimumHeight(index >= 9 ? 40 : 32);
    // The index is captured by value, so each button opens its own tool.
    connect(button, &QPushButton::clicked, this, [this, index] { openTool(index); });
    return button;
}

QWidget *HomePage::buildTools()
{
    auto *box = frame(76, QStringLiteral("实用工具"));
    auto *layout = new QGridLayout(box);
    layout->addWidget(toolButton(0), 0, 0);
    layout->addWidget(toolButton(1), 0, 1);
    return box;
}

QWidget *HomePage::buildPictures()
{
    auto *box = frame(77, QStringLiteral("图片处理"));
    auto *layout = new QGridLayout(box);
    // Two to a row: button 2 goes to (0,0), 3 to (0,1), 8 to (3,0); the stretch in row 4 keeps the
    // rows at the top.
    for (int i = 2; i <= 8; ++i)
        layout->addWidget(toolButton(i), (i - 2) / 2, (i - 2) % 2);
    layout->setRowStretch(4, 1);
    return box;
}

QWidget *HomePage::buildNews()
{
    auto *box = frame(78, QStringLiteral("最新动态"));
    auto *layout = new QVBoxLayout(box);
    m_news = new NewsPanel;
    layout->addWidget(m_news);
    return box;
}

QWidget *HomePage::buildTutorials()
{
    auto *box = frame(79, QStringLiteral("淘宝大学"));
    auto *layout = new QHBoxLayout(box);
    for (int i = 9; i <= 17; ++i)
        layout->addWidget(toolButton(i));
    return box;
}

QWidget *HomePage::buildInfo()
{
    auto *box = frame(81, QStringLiteral("软件信息"));
    auto *layout = new QGridLayout(box);
    auto *version = new QLabel(QStringLiteral(LANQI_VERSION));
    version->setObjectName(QStringLiteral("Label26(3)"));
    layout->addWidget(caption(QStringLiteral("软件版本:")), 0, 0);
    layout->addWidget(version, 0, 1);

    // The number is read once when the panel is built, but the join page is read again at each
    // click.
    auto *group = new LinkLabel(QStringLiteral("Label26(5)"), Settings::text(keys::UserGroupNumber));
    connect(group, &LinkLabel::clicked, this,
            [] { openInSystemBrowser(QUrl(Settings::text(keys::UserGroupJoinPage).trimmed())); });
    layout->addWidget(caption(QStringLiteral("软件QQ群:")), 1, 0);
    layout->addWidget(group, 1, 1);

    // The shop's address as a visitor would type it: host and path.
    const QUrl shop(Settings::text(keys::ShopPage).trimmed());
    // A path of "/" alone leaves only the host once the loop drops the trailing slashes.
    QString shown = shop.host() + shop.path();
    while (shown.endsWith(u'/'))
        shown.chop(1);
    auto *site = new LinkLabel(QStringLiteral("Label26(9)"), shown);
    // The shop address is read again at click time, so the link can differ from the text shown if
    // the setting changes later.
    connect(site, &LinkLabel::clicked, this,
            [] { openInSystemBrowser(QUrl(Settings::text(keys::ShopPage).trimmed())); });
    layout->addWidget(caption(QStringLiteral("网址:")), 2, 0);
    layout->addWidget(site, 2, 1);

    auto *mailLink = new LinkLabel(QStringLiteral("Label26(10)"), QStringLiteral("留言信箱"));
    // The link opens the mail window, while the button below opens the web form through webSide.
    connect(mailLink, &LinkLabel::clicked, this, [] { MailWindow::showWindow(); });
    auto *checkLink = new LinkLabel(QStringLiteral("Label26(11)"), QStringLiteral("检查更新"));
    connect(checkLink, &LinkLabel::clicked, this, &HomePage::startUpdateCheck);
    layout->addWidget(mailLink, 3, 0);
    layout->addWidget(checkLink, 3, 1);

    m_checkButton = new QPushButton(QString::fromUtf16(CheckCaption));
    m_checkButton->setObjectName(QStringLiteral("Command29"));
    connect(m_checkButton, &QPushButton::clicked, this, &HomePage::startUpdateCheck);
    auto *feedback = new QPushButton(QStringLiteral("留言信箱"));
    feedback->setObjectName(QStringLiteral("Command30"));
    connect(feedback, &QPushButton::clicked, this, [] { webSide()->showWebForm(); });
    layout->addWidget(m_checkButton, 4, 0);
    layout->addWidget(feedback, 4, 1);
    layout->setRowStretch(5, 1);
    return box;
}

void HomePage::startUpdateCheck()
{
    // The link label cannot start a second check beside a running one.
    UpdateWindow::startCheck(m_checkButton, m_pageCopy);
}

void HomePage::openTool(int index)
{
    // Fixed tools are tried first, then maximized tools; any other index, including one outside
    // the tutorial range, falls to tutorialAddresses.
    if (fixedTool(index))
        openFixedTool(index);
    else if (maximizedTool(index))
        openMaximizedTool(index);
    else
        openInSystemBrowser(tutorialAddresses(index));
}

void HomePage::openFixedTool(int index)
{
    const FixedTool *tool = fixedTool(index);
    QString localPage;
    // A tool with no page setting is the upload page, whose files must be written first; if that
    // fails the message carries the last save error and no window opens.
    if (!tool->page && !writeUploadFiles(&localPage)) {
        dialogs().message(saveFailureMessage(QStringLiteral("无法写入工作文件夹，上传页面没有打开。"), lastSaveError()),
                          QStringLiteral("温馨提示！"));
        return;
    }
    // Every preview window is closed before Form7 is reused.
    closePreviewWindows();
    PreviewWindow *w = previewWindow(PreviewWindowKind::Form7);
    w->setWindowTitle(tool->caption);
    // For the parcel tool, 8250 by 6850 twips gives a client area of 550 by 457 pixels.
    w->setFixedClientSize(QSize(twipsToPixels(tool->windowTwips.width()), twipsToPixels(tool->windowTwips.height())));
    w->showNormal();
    const QRect place = tool->browserTwips;
    // An empty rectangle leaves the browser's place alone; a negative origin such as -80 twips
    // puts it about 5 pixels left of the window.
    if (!place.isEmpty())
        w->browser()->setGeometry(twipsToPixels(place.x()), twipsToPixels(place.y()), twipsToPixels(place.width()),
                                  twipsToPixels(place.height()));
    if (tool->page) {
        webSide()->load(w->browser(), QUrl(Settings::text(*tool->page).trimmed()));
    } else {
        w->navigate(localPage);
        // The page goes with the next clean-up; the script stays.
        if (shell())
            shell()->armCleanupTimer();
    }
    w->raise();
    lowerMainWindow();
}

void HomePage::openMaximizedTool(int index)
{
    const MaximizedTool *tool = maximizedTool(index);
    // Only Form7 is closed here; Form3 is reused as it is.
    closePreviewWindow(PreviewWindowKind::Form7);
    PreviewWindow *w = previewWindow(PreviewWindowKind::Form3);
    w->setWindowTitle(homeButtonCaptions().at(index));
    w->showMaximized();
    webSide()->load(w->browser(), QUrl(Settings::text(*tool->page).trimmed()));
    w->raise();
    lowerMainWindow();
}

} // namespace lanqi
