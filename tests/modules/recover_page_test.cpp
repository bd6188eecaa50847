// "从代码恢复" on the module pages: code pasted (or opened from a file) comes
// back into the boxes as an import would bring it, and code the module cannot
// read changes nothing and says why.
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "framework/batchdialog.h"
#include "framework/busywork.h"
#include "framework/codebox.h"
#include "framework/longtextdialog.h"
#include "framework/modulepage.h"
#include "support/files.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <memory>

using namespace lanqi;

namespace {

const Module &mod(const QString &id) { return *findModule(id); }

using Edits = QList<QPair<QString, QString>>;

QPushButton *recoverButton(const ModulePage &page)
{
    return page.findChild<QPushButton *>(QString::fromUtf16(ModulePage::RecoverButton));
}

// Clicks "从代码恢复" and waits for the recovery, which runs off the window's
// thread, to be done.
void recoverOn(const ModulePage &page)
{
    QPushButton *button = recoverButton(page);
    button->click();
    QTRY_VERIFY(button->isEnabled());
}

// The code a page generates once the edits are typed into it.
QString codeAfter(const Module &m, const Edits &edits)
{
    ModulePage page(m);
    for (const auto &[box, text] : edits)
        page.setText(box, text);
    return generateCode(m, page.values()).text;
}

} // namespace

class RecoverPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
    }
    void cleanup()
    {
        dialogs.reset();
        sandbox.reset();
    }

    // Every page with a data file reads code back beside "导入" and offers a
    // batch at the end of its row; the others have neither.
    void pagesWithADataFileHaveBothButtons()
    {
        for (const Module *m : allModules()) {
            ModulePage page(*m);
            QPushButton *recover = recoverButton(page);
            auto *batch = page.findChild<QPushButton *>(QString::fromUtf16(ModulePage::BatchButton));
            QCOMPARE(bool(recover), m->hasDataFile());
            QCOMPARE(bool(batch), m->hasDataFile());
            if (!recover)
                continue;
            const Button *import = nullptr;
            for (const auto &b : m->buttons)
                if (b.action == Action::Import)
                    import = &b;
            QVERIFY2(import, qPrintable(m->id));
            QPushButton *importButton = page.button(import->index);
            QCOMPARE(importButton->objectName(), m->buttonName(import->index));
            // Beside it: the next widget of the same row.
            QBoxLayout *line = nullptr;
            for (QBoxLayout *l : page.findChildren<QBoxLayout *>())
                if (l->indexOf(importButton) >= 0)
                    line = l;
            QVERIFY2(line, qPrintable(m->id));
            QCOMPARE(line->indexOf(recover), line->indexOf(importButton) + 1);
            QVERIFY(line->indexOf(batch) > line->indexOf(recover));
        }
    }

    void codeComesBackIntoTheBoxes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Edits>("edits");
        QTest::newRow("switch3: a picture, an address and a colour")
            << "switch3"
            << Edits{{"Text14(0)", "http://img.example.cn/恢复/1.jpg"},
                     {"Text14(3)", "http://shop.example.cn/item.htm?id=7&from=批量"},
                     {"Text14(32)", "3368601"}};
        QTest::newRow("groupbuy: markup and digits")
            << "groupbuy" << Edits{{"RichTextBox9(2)", "夏装 <b>热卖</b> 𠀀"}, {"RichTextBox9(5)", "66"}};
        QTest::newRow("desc1: a text and a colour")
            << "desc1" << Edits{{"RichTextBox1(10)", "面料说明 & 洗涤"}, {"Text18(67)", "255"}};
        QTest::newRow("navcss: colours only")
            << "navcss" << Edits{{"导航颜色值11(3)", "65280"}, {"导航颜色值11(17)", "1193046"}};
    }

    void codeComesBackIntoTheBoxes()
    {
        QFETCH(QString, id);
        QFETCH(Edits, edits);
        const Module &m = mod(id);
        const QString code = codeAfter(m, edits);
        QVERIFY(!code.isEmpty());

        ModulePage page(m);
        const QString preview = m.tabPreview.file.isEmpty() ? QString() : sandbox->workFile(m.tabPreview.file);
        if (!preview.isEmpty())
            QFile::remove(preview);
        dialogs->longTexts.push_back(code);
        recoverOn(page);
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("longtext"));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("从代码恢复"));
        for (const auto &[box, text] : edits)
            QCOMPARE(page.text(box), text);
        // A colour brought its #RRGGBB box along, and the form gives the same code.
        QCOMPARE(generateCode(m, page.values()).text, code);
        // Where an import previews, so does a recovery.
        if (m.previewAfterImport)
            QVERIFY(QFile::exists(preview));
    }

    void unreadableCodeChangesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("another module's code") << codeAfter(mod("switch3"), {});
        QTest::newRow("the code cut short") << codeAfter(mod("groupbuy"), {}).chopped(40);
        QTest::newRow("nothing pasted") << QString();
    }

    void unreadableCodeChangesNothing()
    {
        QFETCH(QString, code);
        const Module &m = mod("groupbuy");
        ModulePage page(m);
        page.setText(QStringLiteral("RichTextBox9(2)"), QStringLiteral("已经填好的标题"));
        const Values before = page.values();
        const QString expected = recover(page.model(), code).error;
        QVERIFY(!expected.isEmpty());

        dialogs->longTexts.push_back(code);
        recoverOn(page);
        QCOMPARE(dialogs->messages(), QStringList{expected});
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        QCOMPARE(page.values(), before);
    }

    void cancellingChangesNothing()
    {
        const Module &m = mod("groupbuy");
        ModulePage page(m);
        const Values before = page.values();
        recoverButton(page)->click(); // nothing scripted: cancelled
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(page.values(), before);
    }

    // The code of a file is read as editors save it, here GB18030.
    void codeFromAFile()
    {
        const Module &m = mod("groupbuy");
        const Edits edits{{"RichTextBox9(2)", "春装 新款"}};
        const QString path = sandbox->path(QStringLiteral("code.txt"));
        QVERIFY(lanqi::test::writeBytes(path, encodeGb18030(codeAfter(m, edits))));

        ModulePage page(m);
        dialogs->loadFromFile = true;
        dialogs->files.push_back(path);
        recoverOn(page);
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
        QCOMPARE(page.text(QStringLiteral("RichTextBox9(2)")), QStringLiteral("春装 新款"));
    }

    // The matching runs on a worker thread: the button reads "正在恢复" and
    // cannot be pressed again until it is done, and the boxes change on the
    // window's thread.
    void recoveryRunsBehindABusyButton()
    {
        const Module &m = mod("groupbuy");
        const QString code = codeAfter(m, {{"RichTextBox9(2)", "在后台恢复"}});
        ModulePage page(m);
        QList<QThread *> changedOn;
        connect(&page.model(), &FormModel::textChanged, this, [&] { changedOn << QThread::currentThread(); });
        dialogs->longTexts.push_back(code);
        QPushButton *button = recoverButton(page);
        button->click();
        QCOMPARE(button->text(), QStringLiteral("正在恢复"));
        QVERIFY(!button->isEnabled());
        QVERIFY(changedOn.isEmpty());
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->text(), QString::fromUtf16(ModulePage::RecoverButton));
        QCOMPARE(page.text(QStringLiteral("RichTextBox9(2)")), QStringLiteral("在后台恢复"));
        QVERIFY(!changedOn.isEmpty());
        for (QThread *thread : changedOn)
            QCOMPARE(thread, qApp->thread());
    }

    // The helper behind it: the window answers while the work runs, and a
    // context gone before the work is done gets no result.
    void busyWorkLeavesTheWindowAnswering()
    {
        QPushButton button(QStringLiteral("开始"));
        QSemaphore release;
        QThread *ranOn = nullptr;
        QThread *doneOn = nullptr;
        int result = 0;
        runBusy<int>(
            &button, QStringLiteral("正在忙"), &button,
            [&] {
                ranOn = QThread::currentThread();
                release.acquire();
                return 7;
            },
            [&](const int &r) {
                doneOn = QThread::currentThread();
                result = r;
            });
        bool ticked = false;
        QTimer::singleShot(10, this, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(button.text(), QStringLiteral("正在忙"));
        QVERIFY(!button.isEnabled());
        QCOMPARE(result, 0);
        release.release();
        QTRY_COMPARE(result, 7);
        QVERIFY(ranOn != qApp->thread());
        QCOMPARE(doneOn, qApp->thread());
        QCOMPARE(button.text(), QStringLiteral("开始"));
        QVERIFY(button.isEnabled());

        auto *context = new QObject;
        bool called = false;
        runBusy<int>(
            nullptr, QString(), context,
            [&] {
                release.acquire();
                return 1;
            },
            [&](const int &) { called = true; });
        delete context;
        release.release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    // The dialog's code box keeps code it could not show without holding up
    // the window aside, whole, and gives it back on "确定".
    void codeTooLongToShowIsKeptAsideInTheDialog()
    {
        LongTextDialog dialog(QStringLiteral("从代码恢复"), QStringLiteral("粘贴代码"));
        const QString oneLine(CodeBox::LineLimit + 1, u'<');
        const QString manyLines = QStringLiteral("<p>x</p>\n").repeated(LongTextDialog::ShowLimit / 9 + 1);
        for (const QString &code : {oneLine, manyLines}) {
            dialog.takeCode(code, QStringLiteral("文件中的"));
            QVERIFY(dialog.holdsAside());
            QCOMPARE(dialog.text(), code);
            QVERIFY(dialog.box()->isReadOnly());
            QVERIFY(
                dialog.box()->toPlainText().startsWith(QStringLiteral("文件中的代码共 %1 个字符").arg(code.size())));
        }
        dialog.clearCode();
        QVERIFY(!dialog.holdsAside());
        QVERIFY(!dialog.box()->isReadOnly());
        QCOMPARE(dialog.text(), QString());

        QApplication::clipboard()->setText(oneLine);
        dialog.box()->paste();
        QVERIFY(dialog.holdsAside());
        QCOMPARE(dialog.text(), oneLine);

        // Code the box can show is shown, and is what the dialog gives.
        dialog.takeCode(QStringLiteral("<p>短</p>"), QStringLiteral("文件中的"));
        QVERIFY(!dialog.holdsAside());
        QCOMPARE(dialog.box()->toPlainText(), QStringLiteral("<p>短</p>"));
        QCOMPARE(dialog.text(), QStringLiteral("<p>短</p>"));
    }

    void batchButtonOpensItsDialogOverThePage()
    {
        ModulePage page(mod("groupbuy"));
        page.findChild<QPushButton *>(QString::fromUtf16(ModulePage::BatchButton))->click();
        auto *dialog = page.findChild<BatchDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->close();
    }

private:
    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<test::ScriptedDialogs> dialogs;
};

LANQI_WIDGET_TEST_MAIN(RecoverPageTest)

#include "recover_page_test.moc"
