// The "批量生成" dialog: a table and a folder picked through the dialogs, the
// rows written as the command line writes them while the window stays live,
// the failed rows listed at the end, and "取消" stopping the run.
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/batchdialog.h"
#include "framework/renderservice.h"
#include "render/render_window.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace lanqi;

namespace {

const Module &mod(const char *id) { return *findModule(QString::fromLatin1(id)); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        QCOMPARE(readFile(QDir(folder).filePath("3-carousel.html")), generateRow(m, rows, 2).code.toUtf8());
        const QString failure = batchRowMessage(2, QStringLiteral("你还未输入图片1/地址哦！"));
        QCOMPARE(dialog.failures(), QStringList{failure});
        QVERIFY(text(dialog, "失败").contains(failure));
        QVERIFY(label(dialog, "状态").startsWith(QStringLiteral("2 行已生成到")));
        QVERIFY(label(dialog, "状态").contains(QStringLiteral("1 行失败")));
        QCOMPARE(dialog.findChild<QProgressBar *>(QStringLiteral("进度"))->value(), 3);

        // A second run over the same folder asks first; No leaves the files be.
        const QByteArray before = readFile(QDir(folder).filePath("1-carousel.html"));
        dialogs->clear();
        button(dialog, "开始生成")->click();
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("question"));
        QVERIFY(!dialog.isRunning());
        QCOMPARE(readFile(QDir(folder).filePath("1-carousel.html")), before);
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
        QVERIFY(writeFile(table, csv));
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
        QVERIFY(writeFile(table, csv));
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
        QVERIFY(!QFile::exists(RenderService::quietPagePath()));
        renderService().closeWindow();
    }

private:
    QString writeTable(const QString &csv)
    {
        const QString path = sandbox->path(QStringLiteral("table.csv"));
        return writeFile(path, csv.toUtf8()) ? path : QString();
    }

    // The table and the folder, through the dialogs as the seller picks them.
    void pick(BatchDialog &dialog, const QString &table)
    {
        dialogs->files.push_back(table);
        button(dialog, "选择表格")->click();
        dialogs->files.push_back(folder);
        button(dialog, "选择文件夹")->click();
        dialogs->clear();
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
};

LANQI_WIDGET_TEST_MAIN(BatchDialogTest)

#include "batch_dialog_test.moc"
