// The main window: start-up, the catalogue's tab rules, the clean-up timer, the
// close box and the input filter.
#include "app/catalogue.h"
#include "app/mainwindow.h"
#include "app/translations.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace lanqi;

namespace {
// Records the input events that reach a widget past the application's filters.
class EventRecorder : public QObject {
public:
    QList<QEvent::Type> seen;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress || e->type() == QEvent::ContextMenu)
            seen.append(e->type());
        return false;
    }
};
} // namespace

class MainWindowTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    // Closing the window must not end the test run.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // At the window's size every page shows its action buttons and every tab
    // of its tab controls whole: nothing to scroll to, no tab behind arrows.
    // (A long form scrolls; its buttons for the action do not.)
    void everyPage_showsItsButtonsAndTabsWithoutScrolling()
    {
        auto *main = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        // For a module page the action buttons are the module's listed buttons, looked up by
        // index, plus any push button whose text is the recover or batch label; a page without a
        // ModulePage counts every push button it holds.
        const auto actionButtons = [](QWidget *shown) {
            auto *page = shown->findChild<ModulePage *>();
            if (!page)
                return shown->findChildren<QPushButton *>();
            QList<QPushButton *> buttons;
            for (const auto &b : page->module().buttons)
                buttons << page->button(b.index);
            for (auto *b : page->findChildren<QPushButton *>())
                if (b->text() == QString::fromUtf16(ModulePage::RecoverButton)
                    || b->text() == QString::fromUtf16(ModulePage::BatchButton))
                    buttons << b;
            return buttons;
        };
        // A button passes only when its visible region equals its whole rect, so any part clipped
        // by a scroll area or a parent fails. A tab bar passes when every tab rect lies inside the
        // bar and none of its tool-button scroll arrows is visible.
        const auto check = [&actionButtons](QWidget *page, const QString &where) {
            // Pending events are handled first so that a page shown a moment ago has laid out
            // before its geometry is measured.
            QCoreApplication::processEvents();
            for (auto *b : actionButtons(page))
                if (b && b->isVisible())
                    QVERIFY2(b->visibleRegion() == QRegion(b->rect()), qPrintable(where + u' ' + b->text()));
            for (auto *bar : page->findChildren<QTabBar *>()) {
                if (!bar->isVisible())
                    continue;
                // Hidden tab bars are skipped above, so only bars the user can see are held to the
                // rule.
                for (int i = 0; i < bar->count(); ++i)
                    QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(where + u' ' + bar->tabText(i)));
                for (auto *arrow : bar->findChildren<QToolButton *>())
                    QVERIFY2(!arrow->isVisible(), qPrintable(where));
            }
        };
        // Every main tab is visited, and for a main tab that is itself a QTabWidget every inner
        // tab too. A plain page counts as one pass whose label ends in a bare "/".
        for (int m = 0; m < main->count(); ++m) {
            main->setCurrentIndex(m);
            auto *inner = qobject_cast<QTabWidget *>(main->currentWidget());
            for (int i = 0; i < (inner ? inner->count() : 1); ++i) {
                if (inner)
                    inner->setCurrentIndex(i);
                check(main->currentWidget(), main->tabText(m) + u'/' + (inner ? inner->tabText(i) : QString()));
                // Preview windows opened by showing a page are closed before the next page is
                // checked.
                closePreviewWindows();
            }
        }
    }

    void startUp_showsCatalogueVersionAndScratchPages()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("岚栖淘宝装修助手" LANQI_VERSION));
        QCOMPARE(window->size(), QSize(992, 680));
        QCOMPARE(MainWindow::trayTip(), QStringLiteral("岚栖淘宝装修助手:" LANQI_VERSION));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label26(3)"))->text(), QStringLiteral(LANQI_VERSION));
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        // Twelve main tabs are expected; indexes 7 and 11 are pinned by their text because later
        // tests switch to tab 7 by number.
        QCOMPARE(tabs->count(), 12);
        QCOMPARE(tabs->tabText(7), QStringLiteral("产品展示"));
        QCOMPARE(tabs->tabText(11), QStringLiteral("淘宝代码调试"));
        // Module pages and select pages are built when first shown, not at
        // start-up; the start-up pages are written once the window has shown.
        QVERIFY(window->findChildren<ModulePage *>().isEmpty());
        QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("Command15(1)")));
        QVERIFY(!QFile::exists(sandbox->workFile(QStringLiteral("caidanGG.htm"))));
        // The timer starting is the sign that the window has shown, so this wait also covers the
        // writing of the start-up pages checked next.
        QTRY_VERIFY(window->cleanupTimer()->isActive());
        QCOMPARE(window->cleanupTimer()->interval(), 5000);
        QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("caidanGG.htm"))));
        // Each module that names a start-up file in its tab preview must have had that file
        // written to the work folder; a failure names the module's id.
        for (const Module *m : allModules())
            if (!m->tabPreview.startupFile.isEmpty())
                QVERIFY2(QFile::exists(sandbox->workFile(m->tabPreview.startupFile)), qPrintable(m->id));
        QVERIFY(!window->findChild<QPlainTextEdit *>(QStringLiteral("RichTextBox1(2)"))->toPlainText().isEmpty());
    }

    void standardDialogs_speakChinese()
    {
        QVERIFY(installChineseTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    }

    void cleanupTimer_deletesScratchFilesAndStops()
    {
        QFile yl(sandbox->workFile(QStringLiteral("yl.htm")));
        QVERIFY(yl.open(QIODevice::WriteOnly));
        yl.close();
        QFile other(sandbox->workFile(QStringLiteral("keep.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Restarting the timer at 20 ms makes it fire almost at once instead of after the 5000 ms
        // interval. The test then waits for the timer to stop itself.
        window->cleanupTimer()->start(20);
        QTRY_VERIFY(!window->cleanupTimer()->isActive());
        // These four scratch names must be gone, while keep.txt, written to the same folder, must
        // survive.
        for (const char *name : {"caidanGG.htm", "372810469.htm", "372810469a.htm", "yl.htm"})
            QVERIFY2(!QFile::exists(sandbox->workFile(QString::fromLatin1(name))), name);
        QVERIFY(QFile::exists(other.fileName()));
    }

    void selectEntry_opensModuleAndRevisitShowsSelectPage()
    {
        auto *main = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        auto *inner = window->findChild<QTabWidget *>(QStringLiteral("SSTab3"));
        // Main tab 7 holds SSTab3, whose index 0 is the select page and index 1 the module page
        // that Command15(1) opens.
        main->setCurrentIndex(7);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command15(1)")), Qt::LeftButton);
        QCOMPARE(inner->currentIndex(), 1);
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3));
        QVERIFY(QFile::exists(previewFilePath()));
        QVERIFY(window->cleanupTimer()->isActive());

        main->setCurrentIndex(6); // another main tab closes the preview
        QTRY_VERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
        main->setCurrentIndex(7);
        // Coming back to tab 7 shows index 0 again, not the module page left open before.
        QCOMPARE(inner->currentIndex(), 0);

        // The thumbnail opens the same page as its button.
        auto *thumb = window->findChild<QLabel *>(QStringLiteral("Image4(1)"));
        QTest::mouseClick(thumb, Qt::LeftButton);
        QCOMPARE(inner->currentIndex(), 1);
        inner->setCurrentIndex(0); // back to the select page closes it
        QTRY_VERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
    }

    void closeBox_hidesToTheTrayOrQuitsInOrder()
    {
        auto *main = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        main->setCurrentIndex(7);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab3"))->setCurrentIndex(1);
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3));
        // The close box: a close request from the window system.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window->windowHandle());
        QApplication::processEvents();
        QVERIFY(!window->isVisible());
        // Two paths lead to the same end. With a tray icon the window only hides and the preview
        // stays until shutdown. Without one the close box has already quit.
        if (window->trayIcon()) {
            QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form3)); // previews stay
            window->showFromTray();
            QVERIFY(window->isVisible());
            window->shutdown(); // "退出"
        }
        // Without a notification area there is no way back: the close box
        // quits as "退出" does, closing every window.
        QTRY_VERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
        QVERIFY(!window->isVisible());
    }

    void trayActions_hideAndCloseTheirWindows()
    {
        auto openBoth = [] {
            previewWindow(PreviewWindowKind::Form3)->show();
            previewWindow(PreviewWindowKind::Form7)->show();
        };
        openBoth();
        // Form7 is opened here too so the test shows that the tray click closes Form3 and leaves
        // Form7 open.
        window->trayClicked(); // a left click hides the window and closes Form3 only
        QVERIFY(!window->isVisible());
        QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
        QVERIFY(loadedPreviewWindow(PreviewWindowKind::Form7));
        window->showFromTray(); // a double click or "显示"
        QVERIFY(window->isVisible());

        openBoth();
        // Both previews are reopened first, so this step shows that hiding closes each of them,
        // unlike the click above.
        window->hideToTray(); // "隐藏" closes both previews
        QVERIFY(!window->isVisible());
        QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
        QVERIFY(!loadedPreviewWindow(PreviewWindowKind::Form7));
    }

    void rightClickAndMenuKey_areSwallowedEverywhere()
    {
        QVERIFY(window->modulePage(QStringLiteral("switch3")));
        auto *edit = window->findChild<QLineEdit *>(QStringLiteral("Text14(0)"));
        QVERIFY(edit);
        // The web view and its focus proxy may appear only after the switch3 page has been built,
        // so both are waited for rather than looked up once.
        QTRY_VERIFY(window->findChild<QWebEngineView *>(QStringLiteral("WebBrowser4")));
        auto *view = window->findChild<QWebEngineView *>(QStringLiteral("WebBrowser4"));
        QTRY_VERIFY(view->focusProxy());
        // The focus proxy is used because it is the widget that takes the web view's mouse and key
        // input; a filter on the view alone would see none of it.
        for (QWidget *target : {static_cast<QWidget *>(edit), view->focusProxy()}) {
            EventRecorder recorder;
            target->installEventFilter(&recorder);
            QTest::mousePress(target, Qt::RightButton, {}, QPoint(5, 5));
            QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(5, 5));
            QTest::keyPress(target, Qt::Key_Menu);
            // A context-menu event is also sent straight to the target, so a menu request that
            // comes from neither the right button nor the menu key is checked as well.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &menu);
            // The recorder is installed on the target itself, so an empty list means every right
            // press, menu key and context menu was stopped before it arrived.
            QVERIFY2(recorder.seen.isEmpty(), qPrintable(target->metaObject()->className()));
            QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5)); // the left button still works
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
            // Only the left press is expected, because EventRecorder ignores releases. This shows
            // the filter drops right clicks and the menu key but lets the left button through.
            QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
            target->removeEventFilter(&recorder);
        }
    }
};

LANQI_WIDGET_TEST_MAIN(MainWindowTest)

#include "mainwindow_test.moc"
