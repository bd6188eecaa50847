// The batch's render browsers when their worker processes fail: a worker
// that cannot be started leaves its browser to our own process, one that
// ends or answers nonsense fails its page with a message and is started
// afresh for the next, pages queued behind the failed one included; and the
// lines between pool and worker carry any text.
#include "core/workfolder.h"
#include "framework/renderpool.h"
#include "framework/renderworker.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtTest>
#include <memory>

using namespace lanqi;

namespace {

const QString kPage = QStringLiteral("<html><body style='margin:0'>"
                                     "<div style='width:752px;height:300px;background:#00ff00'></div></body></html>");

} // namespace

class RenderPoolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        WorkFolder::ensure();
    }
    void cleanup() { useRenderWorker(QString()); }
    void cleanupTestCase() { m_sandbox.reset(); }

    void linesCarryAnyText();
    void workerThatCannotStartLeavesTheBrowserToUs();
    void workerThatFailsFailsItsPageOnly_data();
    void workerThatFailsFailsItsPageOnly();
    void pagesQueuedBehindAFailureGoToTheNextWorker();

private:
    // Renders count pages at once and waits for every answer.
    QList<RenderPool::Result> renderAll(RenderPool &pool, int count)
    {
        QList<RenderPool::Result> results(count);
        int answered = 0;
        for (int i = 0; i < count; ++i) {
            const QString jpg = m_sandbox->path(QStringLiteral("%1.jpg").arg(i));
            QFile::remove(jpg);
            const bool started = pool.render({kPage, jpg, 90}, [&results, &answered, i](const RenderPool::Result &r) {
                results[i] = r;
                ++answered;
            });
            if (!started)
                return {};
        }
        if (!QTest::qWaitFor([&] { return answered == count; }, 60000))
            return {};
        return results;
    }

    std::unique_ptr<test::Sandbox> m_sandbox;
};

void RenderPoolTest::linesCarryAnyText()
{
    const RenderPool::Job job{QStringLiteral("<p>\"引号\"\t制表\n换行\r\\ 反斜杠</p>"), QStringLiteral("/tmp/出 图/1.jpg"),
                              73};
    const QByteArray jobLine = encodeRenderJob(job);
    QVERIFY(!jobLine.contains('\n'));
    const auto back = decodeRenderJob(jobLine);
    QVERIFY(back);
    QCOMPARE(back->page, job.page);
    QCOMPARE(back->saveTo, job.saveTo);
    QCOMPARE(back->quality, 73);

    RenderPool::Result result;
    result.error = QStringLiteral("无法写入图片文件：a\nb");
    result.unloaded = {QStringLiteral("http://a.cn/1.jpg"), QStringLiteral("file:///二.png")};
    result.timedOut = true;
    const QByteArray resultLine = encodeRenderResult(result);
    QVERIFY(!resultLine.contains('\n'));
    const auto told = decodeRenderResult(resultLine);
    QVERIFY(told);
    QCOMPARE(told->error, result.error);
    QCOMPARE(told->unloaded, result.unloaded);
    QVERIFY(told->timedOut);

    for (const QByteArray &bad : {QByteArray(), QByteArray("--render-worker 1"), QByteArray("{\"page\":1}"),
                                  QByteArray("[]"), QByteArray("{\"error\":\"\",\"unloaded\":\"x\",\"timedOut\":false}")}) {
        QVERIFY2(!decodeRenderJob(bad), bad.constData());
        QVERIFY2(!decodeRenderResult(bad), bad.constData());
    }
}

void RenderPoolTest::workerThatCannotStartLeavesTheBrowserToUs()
{
    useRenderWorker(m_sandbox->path(QStringLiteral("no-such-program")));
    RenderPool pool(2);
    // Each browser with a page waiting: it renders both, one after the other.
    const auto results = renderAll(pool, 4);
    QCOMPARE(results.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(results[i].error.isEmpty(), qPrintable(results[i].error));
        const QImage picture = QImageReader(m_sandbox->path(QStringLiteral("%1.jpg").arg(i))).read();
        QCOMPARE(picture.size(), QSize(752, 300));
    }
}

void RenderPoolTest::workerThatFailsFailsItsPageOnly_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("said");
    // Ends at once without a word; answers with a line that is no answer.
    QTest::newRow("ends") << QStringLiteral("/bin/false") << QStringLiteral("渲染进程意外退出");
    QTest::newRow("nonsense") << QStringLiteral("/bin/echo") << QStringLiteral("无法渲染页面：");
}

void RenderPoolTest::workerThatFailsFailsItsPageOnly()
{
    QFETCH(QString, program);
    QFETCH(QString, said);
    if (!QFileInfo(program).isExecutable())
        QSKIP("no such program here");
    useRenderWorker(program);
    RenderPool pool(2);
    // Twice: the browser that failed is tried afresh with the next page.
    for (int round = 0; round < 2; ++round) {
        const auto results = renderAll(pool, 2);
        QCOMPARE(results.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(results[i].error.contains(said), qPrintable(results[i].error));
            QVERIFY(!QFile::exists(m_sandbox->path(QStringLiteral("%1.jpg").arg(i))));
        }
        QCOMPARE(pool.busy(), 0);
    }
}

void RenderPoolTest::pagesQueuedBehindAFailureGoToTheNextWorker()
{
    // Each browser's first worker ends on its first page; the next one
    // answers every page it is given.
    const QString program = m_sandbox->path(QStringLiteral("worker.sh"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "while read line; do\n"
                 "  if [ ! -e \"$0.$2\" ]; then : > \"$0.$2\"; exit 1; fi\n"
                 "  echo '{\"error\":\"\",\"unloaded\":[],\"timedOut\":false}'\n"
                 "done\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    useRenderWorker(program);

    // Two browsers, four pages: each browser holds one page under way and
    // one waiting.
    RenderPool pool(2);
    const auto results = renderAll(pool, 4);
    QCOMPARE(results.size(), 4);
    for (int i = 0; i < 2; ++i)
        QVERIFY2(results[i].error.contains(QStringLiteral("渲染进程意外退出")), qPrintable(results[i].error));
    for (int i = 2; i < 4; ++i)
        QVERIFY2(results[i].error.isEmpty(), qPrintable(results[i].error));
    QCOMPARE(pool.busy(), 0);
}

LANQI_WIDGET_TEST_MAIN(RenderPoolTest)
#include "render_pool_test.moc"
