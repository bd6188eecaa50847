// The render flow on the real "生成图片" buttons of both description pages,
// living side by side in a stand-in main window as they do in the program.
#include "core/workfolder.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/renderservice.h"
#include "framework/shell.h"
#include "render/render_window.h"
#include "support/rendershell.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace lanqi;
using lanqi::test::Sandbox;
using lanqi::test::ScriptedDialogs;

namespace {

// Two minutes for the QTRY waits below: a render that never reaches its question fails the test
// here instead of hanging the run.
constexpr int RenderWaitMs = 120000;

} // namespace

// A sizechart page and a desc1 page share one window, as in the program. init rebuilds the window,
// pages and dialogs for each test, while the sandbox lasts for the whole case.
class RenderFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void answeringNoWritesNoFile();
    void yesSavesAJpegAtTheLayoutWidthAndChosenQuality();
    void secondStartGivesTheFirstButtonBack();

private:
    // Index 5 on desc1 and index 7 on sizechart are the buttons whose text the tests check: 生成图片
    // while idle, 正在生成 while busy.
    QPushButton *descButton() { return m_desc->button(5); }
    QPushButton *chartButton() { return m_chart->button(7); }
    // What the flow last told the shell: 生成图片按键 before a click, empty while rendering, 恢复按键 once
    // the question is shown.
    QString signalText() { return m_shell->signal.text(); }
    // The flow ends by asking whether to save, so the first "question" dialog marks a finished
    // render.
    bool questionAsked() const
    {
        for (const auto &s : m_dialogs->shown)
            if (s.kind == QLatin1String("question"))
                return true;
        return false;
    }

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<test::RenderShell> m_shell;
    // Owned through the layout by m_shell's window, so resetting m_shell deletes both pages; the
    // pointers are set again in the next init.
    ModulePage *m_desc = nullptr;
    ModulePage *m_chart = nullptr;
};

void RenderFlowTest::initTestCase() { m_sandbox = std::make_unique<Sandbox>(); }

void RenderFlowTest::init()
{
    // Wiped and recreated so files left by an earlier test, such as yl.htm, cannot satisfy this
    // test's checks.
    QDir(WorkFolder::path()).removeRecursively();
    WorkFolder::ensure();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_shell = std::make_unique<test::RenderShell>();
    auto *layout = new QVBoxLayout(&m_shell->window);
    m_chart = new ModulePage(*findModule(QStringLiteral("sizechart")));
    m_desc = new ModulePage(*findModule(QStringLiteral("desc1")));
    layout->addWidget(m_chart);
    layout->addWidget(m_desc);
    // Set last, once the pages exist, so everything the flow reports lands on this shell.
    setShell(m_shell.get());
}

void RenderFlowTest::cleanup()
{
    // Cleared before the shell is freed, so the global never points at a destroyed shell.
    setShell(nullptr);
    m_shell.reset();
    m_dialogs.reset();
}

void RenderFlowTest::cleanupTestCase()
{
    // The render window outlives single tests (later tests read its lastCapture), so it is closed
    // only once, here.
    renderService().closeWindow();
    m_sandbox.reset();
}

// No answer is queued, so the save question is expected to end the flow with no bitmap and no JPEG
// in the sandbox.
void RenderFlowTest::answeringNoWritesNoFile()
{
    QCOMPARE(signalText(), QStringLiteral("生成图片按键"));
    descButton()->click();
    QCOMPARE(descButton()->text(), QStringLiteral("正在生成"));
    QVERIFY(!descButton()->isEnabled());
    QCOMPARE(signalText(), QString());
    QVERIFY(QFile::exists(WorkFolder::file(QStringLiteral("yl.htm"))));

    QTRY_VERIFY_WITH_TIMEOUT(questionAsked(), RenderWaitMs);
    QCOMPARE(m_dialogs->shown.last().text, QStringLiteral("成功生成图片，是否保存？"));
    QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("恭喜！"));
    QCOMPARE(signalText(), QStringLiteral("恢复按键"));
    QCOMPARE(descButton()->text(), QStringLiteral("生成图片"));
    QVERIFY(descButton()->isEnabled());
    QVERIFY(!QFile::exists(renderBitmapPath()));
    QCOMPARE(QDir(m_sandbox->path(QString())).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    // The picture was still taken; declining only skips the write.
    QVERIFY(!renderService().window()->lastCapture().isNull());
}

void RenderFlowTest::yesSavesAJpegAtTheLayoutWidthAndChosenQuality()
{
    // The size chart's list chooses for 描述一's list, which the save reads.
    auto *chartQuality = qobject_cast<QComboBox *>(m_chart->box(QStringLiteral("Combo7(1)")));
    // Choosing 100 on the chart page also sets desc1's Combo7(0), as the next line checks.
    chartQuality->setCurrentText(QStringLiteral("100"));
    QCOMPARE(m_desc->text(QStringLiteral("Combo7(0)")), QStringLiteral("100"));

    const QString jpg = m_sandbox->path(QStringLiteral("chart.jpg"));
    // Consumed in order: the yes answers the save question and the path answers the file dialog.
    m_dialogs->answers.push_back(true);
    m_dialogs->files.push_back(jpg);
    chartButton()->click();
    QCOMPARE(chartButton()->text(), QStringLiteral("正在生成"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->messages().contains(QStringLiteral("保存成功")), RenderWaitMs);
    QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("系统提示"));
    QCOMPARE(m_dialogs->shown.at(m_dialogs->shown.size() - 2).title, QStringLiteral("保存文件"));
    // One entry: the main window was disabled while the dialog was up, and the next line shows it
    // enabled again.
    QCOMPARE(m_dialogs->mainWindowEnabledDuringDialog, QList<bool>{false});
    QVERIFY(m_shell->window.isEnabled());
    QCOMPARE(m_shell->exportPath, jpg);

    QImageReader reader(jpg);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage picture = reader.read();
    QCOMPARE(picture.width(), 752);
    QVERIFY(picture.height() > 400);
    // Quality 100 scales every entry of the 8×8 JPEG luminance table down to 1.
    QCOMPARE(test::jpegLuminanceTable(jpg), QList<int>(64, 1));
    QVERIFY(QFile::exists(renderBitmapPath()));
}

void RenderFlowTest::secondStartGivesTheFirstButtonBack()
{
    // Starting the chart while desc1 is busy hands desc1 its idle button back at once.
    descButton()->click();
    chartButton()->click();
    QCOMPARE(descButton()->text(), QStringLiteral("生成图片"));
    QVERIFY(descButton()->isEnabled());
    QCOMPARE(chartButton()->text(), QStringLiteral("正在生成"));
    QVERIFY(!chartButton()->isEnabled());

    // Only the second page completes.
    QTRY_VERIFY_WITH_TIMEOUT(questionAsked(), RenderWaitMs);
    // Leaves time for any late result from the first request; a second dialog would show it had
    // not been dropped.
    QTest::qWait(1000);
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY(chartButton()->isEnabled());
    // The picture is the chart's, a fraction of the description's height.
    QVERIFY(renderService().window()->lastCapture().height() < 1200);
}

LANQI_WIDGET_TEST_MAIN(RenderFlowTest)

#include "render_flow_test.moc"
