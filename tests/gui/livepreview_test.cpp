// Live preview: a showing preview follows typing once it pauses, silently, in
// place; the switch "实时预览" turns it off.
#include "core/settings.h"
#include "engine/module.h"
#include "framework/livepreview.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>

using namespace lanqi;

namespace {

// The box a placeholder of the module's steps takes its text from.
QString boxFor(const Module &module, const QString &search)
{
    for (const Step &s : module.steps)
        if (s.search == search)
            return s.field;
    return {};
}

bool pageHas(QWebEngineView *view, const QString &text)
{
    return test::evaluate(view, QStringLiteral("document.documentElement.innerHTML.indexOf(%1) >= 0")
                                    .arg(QStringLiteral("'%1'").arg(text)))
        .toBool();
}

} // namespace

class LivePreviewTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void typing_refreshesTheOpenPreviewOnceAfterThePause()
    {
        ModulePage *page = openFromSelectPage(6, QStringLiteral("Command15(3)"), QStringLiteral("top9"));
        PreviewWindow *form3 = loadedPreviewWindow(PreviewWindowKind::Form3);
        QWebEngineView *view = form3->browser();
        QVERIFY(test::waitForLoad(view));
        // A window lower than the page, scrolled down some way.
        form3->showNormal();
        form3->resize(760, 300);
        QTRY_VERIFY(test::evaluate(view, QStringLiteral("window.innerHeight")).toInt() < 350);
        QCOMPARE(test::evaluate(view, QStringLiteral("window.scrollTo(0, 150); window.scrollY")).toInt(), 150);

        auto *title = page->findChild<QLineEdit *>(boxFor(page->module(), QStringLiteral("[标题一]")));
        QVERIFY(title && title->isVisible());
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        // A timer of the page shown, as its slides have.
        test::evaluate(view, QStringLiteral("window.ticks = 0; setInterval(function () { ++window.ticks; }, 5);"));
        QSignalSpy shown(page, &ModulePage::livePreviewShown);
        dialogs->clear();

        // Keys closer together than the pause make one refresh, after the last.
        QObject scope; // the watches below end with the test
        QElapsedTimer sinceLastKey;
        connect(title, &QLineEdit::textChanged, &scope, [&] { sinceLastKey.start(); });
        qint64 shownAfter = -1;
        connect(page, &ModulePage::livePreviewShown, &scope, [&] { shownAfter = sinceLastKey.elapsed(); });
        QTest::keyClicks(title, QStringLiteral("Qz7"), Qt::NoModifier, 80);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        QVERIFY2(shownAfter >= LivePreviewPauseMs - 20, qPrintable(QString::number(shownAfter)));
        QTest::qWait(2 * LivePreviewPauseMs);
        QCOMPARE(shown.size(), 1);

        QVERIFY(title->text().endsWith(QStringLiteral("Qz7")));
        QVERIFY(pageHas(view, title->text()));
        QCOMPARE(test::evaluate(view, QStringLiteral("window.scrollY")).toInt(), 150);
        QVERIFY(view->updatesEnabled()); // the old page held on screen no longer
        QVERIFY(title->hasFocus());
        QVERIFY(dialogs->shown.isEmpty());
        // The new page runs as a loaded one: its slides start, once, and the
        // old page's timers went with it.
        QVERIFY(test::evaluate(view, QStringLiteral("var w = document.getElementsByClassName('J_TWidget');"
                                                    "w.length > 0 && window.LanqiShop.widgets.length === w.length"
                                                    " && Array.prototype.every.call(w, function (e) {"
                                                    " return !!e.lanqiWidget; })"))
                    .toBool());
        const int ticks = test::evaluate(view, QStringLiteral("window.ticks")).toInt();
        QTest::qWait(100);
        QCOMPARE(test::evaluate(view, QStringLiteral("window.ticks")).toInt(), ticks);
    }

    void switchOff_leavesThePreviewToTheButton()
    {
        ModulePage *page = openFromSelectPage(6, QStringLiteral("Command15(3)"), QStringLiteral("top9"));
        QWebEngineView *view = loadedPreviewWindow(PreviewWindowKind::Form3)->browser();
        QVERIFY(test::waitForLoad(view));
        auto *live = page->findChild<QCheckBox *>(QStringLiteral("实时预览"));
        QVERIFY(live && live->isChecked());
        live->click();
        QCOMPARE(Settings::text(keys::LivePreview), QStringLiteral("false"));
        // Every page's switch shows the one setting.
        ModulePage *desc1 = window->modulePage(QStringLiteral("desc1"));
        QVERIFY(!desc1 || !desc1->findChild<QCheckBox *>(QStringLiteral("实时预览"))->isChecked());

        auto *title = page->findChild<QLineEdit *>(boxFor(page->module(), QStringLiteral("[标题一]")));
        QSignalSpy shown(page, &ModulePage::livePreviewShown);
        QTest::keyClicks(title, QStringLiteral("off"));
        QTest::qWait(3 * LivePreviewPauseMs);
        QCOMPARE(shown.size(), 0);
        QVERIFY(!pageHas(view, title->text()));
        page->button(0)->click();
        QVERIFY(test::waitForLoad(view));
        QVERIFY(pageHas(view, title->text()));
    }

    // Nothing is told while typing: a form that makes no page leaves the last
    // one standing, and the next good form shows again.
    void refusedRequirement_isNotToldAndRefreshesNothing()
    {
        ModulePage *page = openFromSelectPage(1, QStringLiteral("Command15(0)"), QStringLiteral("carousel"));
        QWebEngineView *view = loadedPreviewWindow(PreviewWindowKind::Form3)->browser();
        QVERIFY(test::waitForLoad(view));
        auto *picture = page->findChild<QLineEdit *>(QStringLiteral("图片2"));
        QSignalSpy shown(page, &ModulePage::livePreviewShown);
        dialogs->clear();

        const QString before = picture->text();
        picture->selectAll();
        QTest::keyClick(picture, Qt::Key_Delete);
        QCOMPARE(picture->text(), QString());
        QTest::qWait(3 * LivePreviewPauseMs);
        QCOMPARE(shown.size(), 0);
        QVERIFY(pageHas(view, before));
        QVERIFY(dialogs->shown.isEmpty());

        QTest::keyClicks(picture, QStringLiteral("http://127.0.0.1:9/b.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        QVERIFY(pageHas(view, QStringLiteral("http://127.0.0.1:9/b.jpg")));
        QVERIFY(dialogs->shown.isEmpty());
    }

    // Only a preview that is showing follows: the tab's own browser while it
    // is shown, a preview window while it shows this page's preview.
    void onlyAShowingPreviewFollows()
    {
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab14"))->setCurrentIndex(1);
        ModulePage *service = window->modulePage(QStringLiteral("service"));
        QVERIFY(service);
        QTRY_VERIFY(service->browser()->isVisible());
        QVERIFY(test::waitForLoad(service->browser()));
        auto *heading = service->findChild<QLineEdit *>(QStringLiteral("标题客服中心(0)"));
        QSignalSpy shown(service, &ModulePage::livePreviewShown);
        QTest::keyClicks(heading, QStringLiteral("Hq"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        QVERIFY(pageHas(service->browser(), heading->text()));

        // The code in the browser's place: nothing follows until it shows again.
        service->button(1)->click();
        QVERIFY(!service->browser()->isVisible());
        QTest::keyClicks(heading, QStringLiteral("x"));
        QTest::qWait(3 * LivePreviewPauseMs);
        QCOMPARE(shown.size(), 1);

        // The preview window shows another page's preview: TOP9's typing leaves it.
        ModulePage *top9 = openFromSelectPage(6, QStringLiteral("Command15(3)"), QStringLiteral("top9"));
        QWebEngineView *form3 = loadedPreviewWindow(PreviewWindowKind::Form3)->browser();
        QVERIFY(test::waitForLoad(form3));
        showPreview(QStringLiteral("<p>other</p>"), PreviewWindowKind::Form3);
        QVERIFY(test::waitForLoad(form3));
        QSignalSpy top9Shown(top9, &ModulePage::livePreviewShown);
        QTest::keyClicks(top9->findChild<QLineEdit *>(boxFor(top9->module(), QStringLiteral("[标题一]"))),
                         QStringLiteral("y"));
        QTest::qWait(3 * LivePreviewPauseMs);
        QCOMPARE(top9Shown.size(), 0);
        QVERIFY(pageHas(form3, QStringLiteral("other")));
    }

private:
    // A module's tab opened from its main tab's select page, which previews it.
    ModulePage *openFromSelectPage(int mainTab, const QString &entry, const QString &id)
    {
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(mainTab);
        auto *button = window->findChild<QPushButton *>(entry);
        if (!button || !button->isVisible())
            return nullptr;
        button->click();
        return window->modulePage(id);
    }
};

LANQI_WIDGET_TEST_MAIN(LivePreviewTest)

#include "livepreview_test.moc"
