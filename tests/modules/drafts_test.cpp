// Never losing a form: every page keeps a draft of its inputs and opens with
// it next time, with a note whose link puts the start values back; a draft it
// cannot read is left alone with a note; the recent data files beside "导入";
// Ctrl+Z and Ctrl+Y over whole changes of the form.
#include "app/mainwindow.h"
#include "core/datafile.h"
#include "core/draftfile.h"
#include "core/recentfiles.h"
#include "core/settings.h"
#include "crypto/authoring.h"
#include "engine/draft.h"
#include "engine/engine.h"
#include "engine/formhistory.h"
#include "engine/registry.h"
#include "framework/codebox.h"
#include "framework/draftkeeper.h"
#include "framework/modulepage.h"
#include "framework/recentbox.h"
#include "modules/other/codedebugger.h"
#include "support/files.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace lanqi;

namespace {

const Module &mod(const QString &id) { return *findModule(id); }
QString box(int i) { return QStringLiteral("Text14(%1)").arg(i); } // 3图切换's boxes

void drafts(bool on) { Settings::setText(keys::Drafts, on ? QStringLiteral("true") : QStringLiteral("false")); }

QLineEdit *lineBox(const ModulePage &page, const QString &name) { return qobject_cast<QLineEdit *>(page.box(name)); }

// A text of the draft's own in every box a draft keeps: line breaks in the
// multi-line boxes, a colour number where a box takes nothing else.
void fillEveryKeptBox(FormModel &form)
{
    const Module &m = form.module();
    const QStringList kept = m.lines + draftExtraBoxes(m);
    for (int k = 0; k < kept.size(); ++k) {
        const Field *f = m.field(kept.at(k));
        QString text = QStringLiteral("草稿%1").arg(k);
        if (f && f->kind == FieldKind::MultiLine)
            text += QStringLiteral("\r\n第二行");
        if (f && f->accepts && !f->accepts(text))
            text = QString::number(1000 + k);
        form.setText(kept.at(k), text);
    }
}

bool noteSays(const ModulePage &page, const QString &text)
{
    return !page.draftNote()->isHidden() && page.draftNote()->text().contains(text);
}

} // namespace

class DraftsTest : public QObject, protected test::MainWindowFixture<> {
    Q_OBJECT

    // A private work folder and scripted dialogs; the pages are made on their
    // own, beside a main window (drafts are the program window's).
    void bare()
    {
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
        drafts(true);
        showWindow();
    }
    void showWindow()
    {
        window = std::make_unique<MainWindow>();
        window->show();
    }

private Q_SLOTS:
    void cleanup() { closeWindow(); }

    // Every module: the form as it was left comes back in a new page, with
    // the note; without a draft there is no note.
    void everyModule_opensWithItsDraft()
    {
        bare();
        for (const Module *m : allModules()) {
            Values left;
            {
                ModulePage page(*m);
                QVERIFY2(page.draftNote()->isHidden(), qPrintable(m->id));
                fillEveryKeptBox(page.model());
                left = page.values();
            }
            QVERIFY2(QFile::exists(draftPath(m->id)), qPrintable(m->id));
            ModulePage again(*m);
            QVERIFY2(again.values() == left, qPrintable(m->id));
            QVERIFY2(noteSays(again, QStringLiteral("撤销恢复")), qPrintable(m->id));
        }
        QCOMPARE(DraftNote::restoredText(), QStringLiteral("已恢复上次未保存的填写（撤销恢复）"));
    }

    // "撤销恢复" puts the start values back as a change of its own: Ctrl+Z
    // brings the draft back. A draft equal to the start values is no news.
    void undoRestore_putsTheStartValuesBack()
    {
        bare();
        const Values start = FormModel(mod(QStringLiteral("switch3"))).values();
        {
            ModulePage page(mod(QStringLiteral("switch3")));
            page.setText(box(0), QStringLiteral("http://example.com/a.jpg"));
        }
        ModulePage page(mod(QStringLiteral("switch3")));
        const Values restored = page.values();
        QCOMPARE(restored.value(box(0)), QStringLiteral("http://example.com/a.jpg"));
        Q_EMIT page.draftNote()->linkActivated(QStringLiteral("undo"));
        QCOMPARE(page.values(), start);
        QVERIFY(page.draftNote()->isHidden());
        QVERIFY(page.undoChange());
        QCOMPARE(page.values(), restored);

        // Back at the start values, the draft says nothing next time.
        QVERIFY(page.redoChange());
        QCOMPARE(page.values(), start);
        page.flushDraft();
        ModulePage next(mod(QStringLiteral("switch3")));
        QVERIFY(next.draftNote()->isHidden());
    }

    void unreadableDraft_isIgnoredWithANote_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("note");
        const Module &switch3 = mod(QStringLiteral("switch3"));
        const QString damaged = QStringLiteral("上次未保存的填写已损坏，没有恢复。");
        QByteArray whole = draftFileBytes(makeDraft(FormModel(switch3)));
        QTest::newRow("not a draft") << switch3.id << QByteArray("\xff\xfe garbage\r\n") << damaged;
        QTest::newRow("cut short") << switch3.id << whole.left(whole.size() / 2) << damaged;
        QTest::newRow("another version") << switch3.id
                                         << draftFileBytes(
                                                {switch3.id, QStringLiteral("36-00000000"), {QStringLiteral("x")}})
                                         << QStringLiteral("上次未保存的填写来自其他版本，没有恢复。");
        // A line its box refuses, as an import would refuse it.
        const Module &navcss = mod(QStringLiteral("navcss"));
        DraftFile refused = makeDraft(FormModel(navcss));
        for (int k = 0; k < navcss.lines.size(); ++k)
            if (navcss.field(navcss.lines.at(k)) && navcss.field(navcss.lines.at(k))->accepts)
                refused.entries[k] = QStringLiteral("no colour");
        QTest::newRow("refused line") << navcss.id << draftFileBytes(refused) << damaged;
    }
    void unreadableDraft_isIgnoredWithANote()
    {
        bare();
        QFETCH(QString, id);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, note);
        QDir().mkpath(draftsFolder());
        QVERIFY(test::writeBytes(draftPath(id), bytes));
        ModulePage page(mod(id));
        QCOMPARE(page.values(), FormModel(mod(id)).values());
        QVERIFY(noteSays(page, note));
        // Set aside, not written over by the next draft.
        QVERIFY(!QFile::exists(draftPath(id)));
        QCOMPARE(test::readBytes(draftsFolder() + u'/' + id + QStringLiteral(".ignored.draft")), bytes);
        QVERIFY(dialogs->shown.isEmpty());
    }

    // Written once typing pauses, not at each key; with drafts off, neither
    // read nor written.
    void draftWrittenAfterAPause_andNotAtAllWhenOff()
    {
        bare();
        ModulePage page(mod(QStringLiteral("switch3")));
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(lineBox(page, box(0)), QStringLiteral("abc"));
        QVERIFY(!QFile::exists(draftPath(QStringLiteral("switch3"))));
        QTRY_VERIFY(QFile::exists(draftPath(QStringLiteral("switch3"))));
        QVERIFY(clock.elapsed() >= DraftKeeper::PauseMs - 100);
        const QByteArray written = test::readBytes(draftPath(QStringLiteral("switch3")));

        drafts(false);
        ModulePage off(mod(QStringLiteral("switch3")));
        QVERIFY(off.draftNote()->isHidden());
        QCOMPARE(off.values(), FormModel(mod(QStringLiteral("switch3"))).values());
        off.setText(box(0), QStringLiteral("not kept"));
        off.flushDraft();
        QTest::qWait(DraftKeeper::PauseMs + 200);
        QCOMPARE(test::readBytes(draftPath(QStringLiteral("switch3"))), written);
    }

    // Ctrl+Z after "导入" gives back the form before it, and Ctrl+Y the
    // import; a box with typing of its own to undo keeps the keys for it.
    void undoOfAnImport_givesBackTheValuesBeforeIt()
    {
        bare();
        ModulePage page(mod(QStringLiteral("switch3")));
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QStringList lines = exportLines(page.module(), page.values());
        lines[0] = QStringLiteral("http://example.com/imported.jpg");
        const QString file = sandbox->path(QStringLiteral("in.clc"));
        QVERIFY(writeDataFile(file, lines));

        QLineEdit *first = lineBox(page, box(0));
        QLineEdit *second = lineBox(page, box(1));
        second->setFocus();
        QTest::keyClicks(second, QStringLiteral("typed"));
        const Values before = page.values();
        dialogs->files.push_back(file);
        page.importData();
        const Values imported = page.values();
        QCOMPARE(imported.value(box(0)), QStringLiteral("http://example.com/imported.jpg"));

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(page.values(), before);
        QTest::keyClick(first, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(page.values(), imported);

        // Typing in the box: its own undo takes the key first.
        QTest::keyClicks(first, QStringLiteral("x"));
        QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(page.values(), imported);
        QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(page.values(), before);
    }

    // A run of typing in one box is one step; typing in another box, a smart
    // fill or a read-back starts the next.
    void typingInOneBox_isOneStep()
    {
        bare();
        ModulePage page(mod(QStringLiteral("switch3")));
        const Values start = page.values();
        QTest::keyClicks(lineBox(page, box(0)), QStringLiteral("abc"));
        const Values afterFirst = page.values();
        QTest::keyClicks(lineBox(page, box(1)), QStringLiteral("de"));
        const Values afterSecond = page.values();
        QTest::keyClicks(lineBox(page, box(0)), QStringLiteral("f"));

        QVERIFY(page.undoChange());
        QCOMPARE(page.values(), afterSecond);
        QVERIFY(page.undoChange());
        QCOMPARE(page.values(), afterFirst);
        QVERIFY(page.undoChange());
        QCOMPARE(page.values(), start);
        QVERIFY(!page.undoChange());
        QVERIFY(page.redoChange());
        QCOMPARE(page.values(), afterFirst);
        // A new change drops what could be redone.
        page.setText(box(2), QStringLiteral("new"));
        page.history().settle();
        QVERIFY(!page.redoChange());
    }

    // "最近的数据文件": exports and imports of the module, newest first, kept
    // across a restart; a file gone is greyed and refused as unreadable.
    void recentFiles_listKeptAcrossARestart()
    {
        openWindow([] { drafts(true); });
        const QString a = sandbox->path(QStringLiteral("a.clc"));
        const QString b = sandbox->path(QStringLiteral("b.clc"));
        {
            ModulePage *page = window->modulePage(QStringLiteral("switch3"));
            page->setText(box(0), QStringLiteral("http://example.com/a.jpg"));
            dialogs->files = {a, b};
            page->exportData();
            page->setText(box(0), QStringLiteral("http://example.com/b.jpg"));
            page->exportData();
        }
        // Restart: a new main window over the same settings and work folder.
        window.reset();
        showWindow();
        ModulePage *page = window->modulePage(QStringLiteral("switch3"));
        RecentFilesBox *recent = page->recentFiles();
        QVERIFY(recent && recent->isEnabled());
        QCOMPARE(recent->count(), 3);
        QCOMPARE(recent->itemData(1).toString(), b);
        QCOMPARE(recent->itemData(2).toString(), a);

        Q_EMIT recent->activated(2);
        QCOMPARE(page->text(box(0)), QStringLiteral("http://example.com/a.jpg"));
        recent->refresh();
        QCOMPARE(recent->itemData(1).toString(), a);

        QFile::remove(b);
        recent->refresh();
        QVERIFY(recent->itemData(2, Qt::ForegroundRole).isValid());
        QVERIFY(!recent->itemData(1, Qt::ForegroundRole).isValid());
        dialogs->clear();
        Q_EMIT recent->activated(2);
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("无法读取文件：") + b});
        QCOMPARE(page->text(box(0)), QStringLiteral("http://example.com/a.jpg"));
        QCOMPARE(recentFiles(QStringLiteral("switch3")).size(), 2);
    }

    // Pages are built when their tab first shows: that is when a draft is
    // read. A page never built leaves its draft as it was; closing the
    // program writes what was typed, without asking.
    void draftReadWhenThePageIsBuilt_writtenOnClose()
    {
        bare();
        const Module &m = mod(QStringLiteral("switch3"));
        FormModel earlier(m);
        earlier.setText(box(0), QStringLiteral("http://example.com/earlier.jpg"));
        QDir().mkpath(draftsFolder());
        QVERIFY(writeDraft(makeDraft(earlier)));
        const QByteArray kept = test::readBytes(draftPath(m.id));

        window->shutdown();
        window.reset();
        QCOMPARE(test::readBytes(draftPath(m.id)), kept);

        window = std::make_unique<MainWindow>();
        window->show();
        ModulePage *page = window->modulePage(m.id);
        QCOMPARE(page->text(box(0)), QStringLiteral("http://example.com/earlier.jpg"));
        QVERIFY(noteSays(*page, QStringLiteral("撤销恢复")));
        page->setText(box(1), QStringLiteral("http://example.com/closing.jpg"));
        dialogs->clear();
        window->shutdown();
        window.reset();
        QVERIFY(dialogs->shown.isEmpty());
        const DraftRead read = readDraft(m.id, draftVersion(m));
        QCOMPARE(read.status, DraftStatus::Ok);
        QCOMPARE(read.draft.entries.at(m.lines.indexOf(box(1))), QStringLiteral("http://example.com/closing.jpg"));
    }

    // The DIY page's draft names its package, which is loaded again (without
    // a preview); the code debugger keeps its text.
    void packageAndDebuggerText_comeBack()
    {
        bare();
        const QString source = QStringLiteral("\r\n[AB]\r\n[BT]\r\n\r\n\r\n<div>[标题一]</div>\r\n");
        const diy::PackResult packed = diy::pack(source);
        QVERIFY2(packed.ok(), qPrintable(packed.error));
        const QString path = sandbox->path(QStringLiteral("module.lqm"));
        QVERIFY(test::writeBytes(path, packed.package));
        const Module &diyModule = mod(QStringLiteral("diy"));
        FormModel earlier(diyModule);
        earlier.setText(QStringLiteral("Text22"), path);
        earlier.setText(QStringLiteral("Text21(0)"), QStringLiteral("草稿标题"));
        QDir().mkpath(draftsFolder());
        QVERIFY(writeDraft(makeDraft(earlier)));

        ModulePage page(diyModule);
        QTRY_VERIFY(page.button(1)->isEnabled());
        QVERIFY(page.text(diyModule.templateBox).contains(QStringLiteral("[标题一]")));
        QCOMPARE(page.text(QStringLiteral("Text21(0)")), QStringLiteral("草稿标题"));
        QVERIFY(page.model().isEnabled(QStringLiteral("Text21(0)")));
        QVERIFY(dialogs->shown.isEmpty());

        const QString code = QStringLiteral("<div>我的代码\n第二行</div>");
        {
            CodeDebugger debugger;
            QVERIFY(debugger.draftNote()->isHidden());
            debugger.findChild<CodeBox *>()->setCode(code);
        }
        CodeDebugger debugger;
        QCOMPARE(debugger.codeText(), code);
        QVERIFY(!debugger.draftNote()->isHidden());
        Q_EMIT debugger.draftNote()->linkActivated(QStringLiteral("undo"));
        QCOMPARE(debugger.codeText(), CodeDebugger::usageNote());
    }
};

LANQI_WIDGET_TEST_MAIN(DraftsTest)
#include "drafts_test.moc"
