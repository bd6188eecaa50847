// The "批量生成" dialog: a table and a folder picked through the dialogs, the
// rows written as the command line writes them while the window stays live,
// the failed rows listed at the end, and "取消" stopping the run.
#include "core/settings.h"
#include "core/tablefile.h"
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/batchdialog.h"
#include "framework/batchmapping.h"
#include "framework/renderservice.h"
#include "render/render_window.h"
#include "support/files.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace lanqi;

namespace {

const Module &mod(const char *id) { return *findModule(QString::fromLatin1(id)); }

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

class BatchDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
        folder = sandbox->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
    }
    void cleanup()
    {
        dialogs.reset();
        sandbox.reset();
    }

    // The second row leaves out the first picture, which the carousel needs:
    // it fails alone with the module's message and the others are written.
    void rowsAreWrittenAndTheFailedOnesListed()
    {
        const Module &m = mod("carousel");
        const QString table
            = writeTable("图片1/地址,图片2/地址\r\nhttp://a.cn/1.jpg,b\r\n,b\r\nhttp://a.cn/3.jpg,d\r\n");
        BatchDialog dialog(m);
        QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("生成图片"))); // the carousel renders no picture
        pick(dialog, table);
        QVERIFY(run(dialog));

        QCOMPARE(filesIn(folder),
                 (QStringList{"1-carousel.clc", "1-carousel.html", "3-carousel.clc", "3-carousel.html"}));
        const BatchTable rows = readBatchTable(m, table);
        QCOMPARE(lanqi::test::readBytes(QDir(folder).filePath("3-carousel.html")),
                 generateRow(m, rows, 2).code.toUtf8());
        const QString failure = batchRowMessage(2, QStringLiteral("你还未输入图片1/地址哦！"));
        QCOMPARE(dialog.failures(), QStringList{failure});
        QVERIFY(text(dialog, "失败").contains(failure));
        QVERIFY(label(dialog, "状态").startsWith(QStringLiteral("2 行已生成到")));
        QVERIFY(label(dialog, "状态").contains(QStringLiteral("1 行失败")));
        QCOMPARE(dialog.findChild<QProgressBar *>(QStringLiteral("进度"))->value(), 3);

        // A second run over the same folder asks first; No leaves the files be.
        const QByteArray before = lanqi::test::readBytes(QDir(folder).filePath("1-carousel.html"));
        dialogs->clear();
        button(dialog, "开始生成")->click();
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("question"));
        QVERIFY(!dialog.isRunning());
        QCOMPARE(lanqi::test::readBytes(QDir(folder).filePath("1-carousel.html")), before);
    }

    void unusableTablesStopBeforeAnyFile_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown column") << QByteArray("宝贝标题,宝贝名字\r\na,b\r\n") << "未知的列名“宝贝名字”";
        QTest::newRow("names only") << QByteArray("宝贝标题\r\n") << "没有数据行";
    }

    void unusableTablesStopBeforeAnyFile()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        BatchDialog dialog(mod("groupbuy"));
        const QString table = sandbox->path(QStringLiteral("table.csv"));
        QVERIFY(lanqi::test::writeBytes(table, csv));
        pick(dialog, table);
        button(dialog, "开始生成")->click();
        QVERIFY(!dialog.isRunning());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(dialogs->messages().first().contains(message), qPrintable(dialogs->messages().first()));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        QVERIFY(filesIn(folder).isEmpty());
    }

    void cancelStopsBetweenRows()
    {
        QByteArray csv = "宝贝标题\r\n";
        const int total = 400;
        for (int k = 1; k <= total; ++k)
            csv += "宝贝" + QByteArray::number(k) + "\r\n";
        BatchDialog dialog(mod("groupbuy"));
        const QString table = sandbox->path(QStringLiteral("table.csv"));
        QVERIFY(lanqi::test::writeBytes(table, csv));
        pick(dialog, table);
        QSignalSpy finished(&dialog, &BatchDialog::runFinished);
        button(dialog, "开始生成")->click();
        QVERIFY(dialog.isRunning());
        QVERIFY(button(dialog, "取消")->isEnabled());
        QVERIFY(!button(dialog, "开始生成")->isEnabled());
        // The window gets its turn while the rows are made.
        QTRY_VERIFY(dialog.findChild<QProgressBar *>(QStringLiteral("进度"))->value() > 0);
        button(dialog, "取消")->click();
        QVERIFY(finished.wait(10000) || finished.size() == 1);
        const int done = dialog.findChild<QProgressBar *>(QStringLiteral("进度"))->value();
        QVERIFY(done < total);
        QCOMPARE(filesIn(folder).size(), 2 * done); // no row half written
        QVERIFY(label(dialog, "状态").startsWith(QStringLiteral("已取消，%1 行未生成。").arg(total - done)));
        QVERIFY(button(dialog, "开始生成")->isEnabled());
    }

    // With pictures: every row's page goes through the one render browser
    // and comes out at the page's width.
    void picturesForEveryRow()
    {
        test::blockOutsideRequests();
        const QString table = writeTable("RichTextBox1(10)\r\n第一件\r\n第二件\r\n");
        BatchDialog dialog(mod("desc1"));
        pick(dialog, table);
        dialog.findChild<QCheckBox *>(QStringLiteral("生成图片"))->setChecked(true);
        QVERIFY(run(dialog, 120000));
        QVERIFY2(dialog.failures().isEmpty(), qPrintable(dialog.failures().join(u'\n')));
        for (const char *name : {"1-desc1.jpg", "2-desc1.jpg"}) {
            QImageReader picture(QDir(folder).filePath(QString::fromLatin1(name)));
            QCOMPARE(picture.format(), QByteArray("jpeg"));
            QCOMPARE(picture.size().width(), RenderWindow::kHomeWidth);
        }
        QVERIFY(filesIn(folder).contains(QStringLiteral("2-desc1.clc")));
        // The browsers' pages are gone with the run.
        QCOMPARE(QDir(QFileInfo(RenderService::quietPagePath()).path())
                     .entryList({QStringLiteral("批量生成*.htm")}, QDir::Files),
                 QStringList());
    }

    // Closing the dialog from inside its file chooser (the keyboard and
    // assistive tools reach its close box) deletes it while the chooser is
    // still on the stack; nothing of it may be touched afterwards.
    void closingWhileAFileChooserIsOpen()
    {
        const QString table = writeTable("宝贝标题\r\na\r\n");
        for (const char *chooser : {"选择表格", "选择文件夹"}) {
            auto *dialog = new BatchDialog(mod("groupbuy"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            const QPointer<BatchDialog> alive(dialog);
            dialogs->files.push_back(chooser == QByteArray("选择表格") ? table : folder);
            dialogs->whileFileDialogOpen = [dialog] {
                dialog->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            };
            button(*dialog, chooser)->click();
            QVERIFY2(!alive, chooser);
            QTest::qWait(50); // a read the dialog started would end in nothing
        }
    }

    // The same under the program's own file chooser, which belongs to the
    // dialog: the dialog, closed from inside the chooser's event loop, takes
    // the chooser with it, and nothing is freed twice.
    void closingUnderTheRealFileChooser()
    {
        dialogs.reset(); // the seam's real dialogs
        auto *dialog = new BatchDialog(mod("groupbuy"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const QPointer<BatchDialog> alive(dialog);
        bool chooserOpen = false;
        QTimer::singleShot(300, dialog, [&] {
            chooserOpen = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr;
            button(*alive, "关闭")->click();
            // Should the chooser outlive its window, it is ended here.
            QTimer::singleShot(300, [] {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
        });
        button(*dialog, "选择表格")->click();
        QVERIFY(chooserOpen);
        QTRY_VERIFY(!alive);
        dialogs = std::make_unique<test::ScriptedDialogs>();
    }

    // The table is read beside the window: the chooser returns at once, the
    // window stays live, and "取消" ends the read there and then.
    void readingATableCanBeCancelled()
    {
        QByteArray csv = "宝贝标题\r\n";
        const QByteArray line = QByteArray(1500, 'x') + "\r\n";
        for (int k = 0; k < 9000; ++k)
            csv += line;
        const QString table = sandbox->path(QStringLiteral("big.csv"));
        QVERIFY(lanqi::test::writeBytes(table, csv));
        BatchDialog dialog(mod("groupbuy"));
        QSignalSpy read(&dialog, &BatchDialog::tableRead);
        dialogs->files.push_back(table);
        button(dialog, "选择表格")->click();
        QVERIFY(dialog.isReading());
        QVERIFY(button(dialog, "取消")->isEnabled());
        QVERIFY(!button(dialog, "开始生成")->isEnabled());
        button(dialog, "取消")->click();
        QVERIFY(!dialog.isReading());
        QCOMPARE(label(dialog, "状态"), QStringLiteral("已取消读取表格。"));
        QVERIFY(button(dialog, "开始生成")->isEnabled());
        QVERIFY(!dialog.mappingView()->hasTable());
        QTest::qWait(200);
        QVERIFY(dialogs->messages().isEmpty()); // the read that went on is not heard of
        // The limits are told before any table is chosen.
        QVERIFY(label(dialog, "表格说明").contains(tableLimitsText()));
    }

    void aLongCellIsRefusedWithAShortMessage()
    {
        BatchDialog dialog(mod("groupbuy"));
        const QString table = sandbox->path(QStringLiteral("long.csv"));
        QVERIFY(lanqi::test::writeBytes(table, "宝贝标题\r\n" + QByteArray(10 * 1024 * 1024, 'z') + "\r\n"));
        pick(dialog, table);
        QCOMPARE(dialogs->messages().size(), 0);
        QCOMPARE(dialogs->shown.size(), 0);
        const QStringList messages = lastRead;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("单元格超过 65536 个字")), qPrintable(messages.first()));
        QVERIFY(messages.first().size() < 200);
        QVERIFY(!dialog.mappingView()->hasTable());
    }

    // The seller assistant's names are none of the module's: the title is
    // guessed, the rest is chosen once in the dialog with the first row's
    // code in sight, and the next table of the same layout gets the same
    // choices.
    void aMappingIsChosenOnceAndOfferedNextTime()
    {
        const QString export_ = QStringLiteral("version 1.00\r\ntitle\tprice\tpicture\tnum\r\n"
                                               "宝贝名称\t宝贝价格\t新图片\t宝贝数量\r\n"
                                               "春装\t66.00\thttp://a.cn/p.jpg\t5\r\n");
        const QString table = sandbox->path(QStringLiteral("export.csv"));
        QVERIFY(lanqi::test::writeBytes(table, QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(export_)));
        {
            BatchDialog dialog(mod("groupbuy"));
            pick(dialog, table);
            ColumnMappingView *view = dialog.mappingView();
            QCOMPARE(view->fieldList(0)->currentData().toString(), QStringLiteral("RichTextBox9(2)"));
            QCOMPARE(view->fieldList(1)->currentText(), QStringLiteral("（请选择）"));
            button(dialog, "开始生成")->click();
            QCOMPARE(dialogs->messages().size(), 1);
            QVERIFY2(dialogs->messages().first().contains(QStringLiteral("未知的列名“宝贝价格”")),
                     qPrintable(dialogs->messages().first()));
            QVERIFY(filesIn(folder).isEmpty());

            choose(view, 1, "RichTextBox9(7)");
            choose(view, 2, "RichTextBox9(3)");
            choose(view, 3, "-");
            QCOMPARE(view->fieldList(1)->findText(QStringLiteral("（请选择）")), -1);
            const QString preview = dialog.findChild<QPlainTextEdit *>(QStringLiteral("代码预览"))->toPlainText();
            QVERIFY2(preview.contains(QStringLiteral("66.00")) && preview.contains(QStringLiteral("春装")),
                     qPrintable(preview.left(200)));
            dialogs->clear();
            QVERIFY(run(dialog));
            QVERIFY2(dialog.failures().isEmpty(), qPrintable(dialog.failures().join(u'\n')));
            QVERIFY(lanqi::test::readBytes(QDir(folder).filePath("1-groupbuy.html")).contains("http://a.cn/p.jpg"));
        }
        QVERIFY(QFile::exists(ColumnMappingView::storePath()));
        QVERIFY(ColumnMappingView::storePath() != Settings::file());

        BatchDialog again(mod("groupbuy"));
        pick(again, table);
        QCOMPARE(again.mappingView()->fieldList(1)->currentData().toString(), QStringLiteral("RichTextBox9(7)"));
        QCOMPARE(again.mappingView()->fieldList(3)->currentText(), QStringLiteral("（不用）"));
        QVERIFY(label(again, "列对应说明").contains(QStringLiteral("已套用上次")));
    }

    void aFolderInUseByAnotherRunIsRefused()
    {
        BatchFolderLock other(folder);
        QString error;
        QVERIFY(other.lock(&error));
        BatchDialog dialog(mod("groupbuy"));
        pick(dialog, writeTable("宝贝标题\r\na\r\n"));
        button(dialog, "开始生成")->click();
        QVERIFY(!dialog.isRunning());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(dialogs->messages().first().contains(QStringLiteral("正在被另一次批量生成使用")),
                 qPrintable(dialogs->messages().first()));
        QVERIFY(filesIn(folder).isEmpty());
    }

private:
    QString writeTable(const QString &csv)
    {
        const QString path = sandbox->path(QStringLiteral("table.csv"));
        return lanqi::test::writeBytes(path, csv.toUtf8()) ? path : QString();
    }

    // The table and the folder, through the dialogs as the seller picks
    // them; the table is read when it is chosen. The messages the read gave
    // are kept in lastRead.
    void pick(BatchDialog &dialog, const QString &table)
    {
        QSignalSpy read(&dialog, &BatchDialog::tableRead);
        dialogs->files.push_back(table);
        button(dialog, "选择表格")->click();
        QVERIFY(read.wait(30000) || read.size() == 1);
        lastRead = dialogs->messages();
        dialogs->files.push_back(folder);
        button(dialog, "选择文件夹")->click();
        dialogs->clear();
    }

    static void choose(ColumnMappingView *view, int column, const char *box)
    {
        QComboBox *list = view->fieldList(column);
        list->setCurrentIndex(list->findData(QString::fromLatin1(box)));
    }

    bool run(BatchDialog &dialog, int timeoutMs = 30000)
    {
        QSignalSpy finished(&dialog, &BatchDialog::runFinished);
        button(dialog, "开始生成")->click();
        if (finished.isEmpty() && !finished.wait(timeoutMs))
            return false;
        return !dialog.isRunning();
    }

    static QPushButton *button(const BatchDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QString::fromUtf8(name));
    }
    static QString label(const BatchDialog &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(QString::fromUtf8(name))->text();
    }
    static QString text(const BatchDialog &dialog, const char *name)
    {
        return dialog.findChild<QPlainTextEdit *>(QString::fromUtf8(name))->toPlainText();
    }

    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<test::ScriptedDialogs> dialogs;
    QString folder;
    QStringList lastRead;
};

LANQI_WIDGET_TEST_MAIN(BatchDialogTest)

#include "batch_dialog_test.moc"
