// What the "生成图片" button and the user see when a render takes long, cannot
// be pictured, cannot be loaded or loads only in part.
#include "core/workfolder.h"
#include "framework/renderservice.h"
#include "framework/shell.h"
#include "render/render_settings.h"
#include "render/render_window.h"
#include "support/loopbackhttp.h"
#include "support/rendershell.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace lanqi;
using lanqi::test::LoopbackHttp;
using lanqi::test::Sandbox;
using lanqi::test::ScriptedDialogs;

namespace {

// No border, scrollbars or margin, so the page is exactly as wide as its 752-pixel blocks.
const QString kBare = QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style><body style='margin:0'>");

// Only the height varies between cases: 300 and 3000 stay small, 20000 takes long to picture, and
// 70000 is past JPEG's 65535-pixel limit.
QString block(int h, const char *colour)
{
    return QStringLiteral("<div style='width:752px;height:%1px;background:%2'></div>")
        .arg(h)
        .arg(QLatin1String(colour));
}

// Upper bound for the QTRY waits; each wait ends as soon as its condition holds.
constexpr int WaitMs = 120000;

} // namespace

// The loopback server lives for the whole case. Each test gets a fresh shell, scripted dialogs and
// its own button, registered with the render service.
class RenderOutcomesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void buttonStaysBusyUntilThePictureIsTaken();
    void unpicturablePagesAreToldAndKeepThePreviousPicture_data();
    void unpicturablePagesAreToldAndKeepThePreviousPicture();
    void missingAddressesAreToldAfterTheSave();

private:
    // Both the text and the disabled state must hold, for example 正在生成 on a disabled button.
    bool busy() const { return m_button->text() == QStringLiteral("正在生成") && !m_button->isEnabled(); }
    bool idle() const { return m_button->text() == QStringLiteral("生成图片") && m_button->isEnabled(); }
    bool asked() const;

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<test::RenderShell> m_shell;
    QPushButton *m_button = nullptr;
    // A member, so it is listening before initTestCase checks it and stays up for every test.
    LoopbackHttp m_http;
};

bool RenderOutcomesTest::asked() const
{
    for (const auto &s : m_dialogs->shown)
        if (s.kind == QLatin1String("question"))
            return true;
    return false;
}

void RenderOutcomesTest::initTestCase()
{
    m_sandbox = std::make_unique<Sandbox>();
    QVERIFY(m_http.listening());
    LoopbackHttp::Route silent;
    silent.silent = true; // a picture that never comes
    // The server takes the request but never answers, so only the render's load timeout ends the
    // wait for this image.
    m_http.route(QStringLiteral("/never.png"), silent);
}

void RenderOutcomesTest::init()
{
    // Put back for each test, because the data rows lower the memory budget and
    // missingAddressesAreToldAfterTheSave cuts the timeout to 1.
    Settings::setText(keys::RenderLoadTimeout, QStringLiteral("20"));
    Settings::setText(keys::RenderMemoryBudget, QStringLiteral("256"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_shell = std::make_unique<test::RenderShell>();
    // A child of the shell's window, so it is deleted with m_shell in cleanup; init registers a
    // new one each time.
    m_button = new QPushButton(QStringLiteral("生成图片"), &m_shell->window);
    renderService().addButton(m_button);
    setShell(m_shell.get());
}

void RenderOutcomesTest::cleanup()
{
    setShell(nullptr);
    m_shell.reset();
    m_dialogs.reset();
}

void RenderOutcomesTest::cleanupTestCase()
{
    renderService().closeWindow();
    m_sandbox.reset();
}

void RenderOutcomesTest::buttonStaysBusyUntilThePictureIsTaken()
{
    RenderWindow *window = renderService().window();
    QList<bool> busyAt; // at the page's completion, at the picture
    // Both lambdas capture busyAt by reference, so they are disconnected below before it goes out
    // of scope.
    const auto c1 = connect(window, &RenderWindow::pageCompleted, this, [&] { busyAt << busy(); });
    const auto c2 = connect(window, &RenderWindow::captured, this, [&] { busyAt << busy(); });

    renderService().request(m_button, kBare + block(20000, "#3366cc"));
    QVERIFY(busy());
    QTRY_VERIFY_WITH_TIMEOUT(asked(), WaitMs);
    disconnect(c1);
    disconnect(c2);
    // Still busy after pageCompleted and still busy when the picture is taken: the button is freed
    // only after the capture.
    QCOMPARE(busyAt, (QList<bool>{true, true}));
    QVERIFY(idle());
    QCOMPARE(m_shell->signal.text(), QStringLiteral("恢复按键"));
    // The save question is the only dialog shown.
    QCOMPARE(m_dialogs->shown.size(), 1);
}

void RenderOutcomesTest::unpicturablePagesAreToldAndKeepThePreviousPicture_data()
{
    // closedAddress gives an address the page's script navigates to, so the page leaves for
    // somewhere it cannot open.
    const QString refused = lanqi::test::closedAddress(QStringLiteral("/gone.htm"));

    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("budgetMb");
    QTest::addColumn<QString>("message");
    QTest::newRow("taller than a JPEG") << kBare + block(70000, "#ff0000") << QStringLiteral("256")
                                        << QStringLiteral("超过了 JPEG 图片的最大宽度和高度 65535 像素");
    // The 752×3000 page under a 4 MB budget has to be refused, and the message quotes that limit.
    QTest::newRow("over the memory budget")
        << kBare + block(3000, "#ff0000") << QStringLiteral("4") << QStringLiteral("超过了上限 4 MB");
    QTest::newRow("leaves for an unreachable page")
        << kBare + QStringLiteral("<script>location.href = '%1';</script>").arg(refused) << QStringLiteral("256")
        << QStringLiteral("页面没有打开，没有生成图片。\n地址：") + refused;
}

void RenderOutcomesTest::unpicturablePagesAreToldAndKeepThePreviousPicture()
{
    QFETCH(QString, html);
    QFETCH(QString, budgetMb);
    QFETCH(QString, message);
    // Set per row: only "over the memory budget" lowers it, to 4.
    Settings::setText(keys::RenderMemoryBudget, budgetMb);
    const QByteArray previous = "the picture saved last time";
    {
        QFile bmp(renderBitmapPath());
        QVERIFY(bmp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bmp.write(previous);
    }

    renderService().request(m_button, html);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->shown.isEmpty(), WaitMs);
    // A short wait after the first dialog so a second one would be counted.
    QTest::qWait(300); // nothing else follows
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().title, QStringLiteral("温馨提示！"));
    QVERIFY2(m_dialogs->shown.first().text.contains(message), qPrintable(m_dialogs->shown.first().text));
    QVERIFY(idle());
    QFile bmp(renderBitmapPath());
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The failed render left the earlier bitmap byte for byte as it was.
    QCOMPARE(bmp.readAll(), previous);
}

void RenderOutcomesTest::missingAddressesAreToldAfterTheSave()
{
    // One second, so the silent image gives up quickly and the note can quote "1 秒".
    Settings::setText(keys::RenderLoadTimeout, QStringLiteral("1"));
    const QString never = m_http.url(QStringLiteral("/never.png"));
    const QString jpg = m_sandbox->path(QStringLiteral("partial.jpg"));
    m_dialogs->answers.push_back(true);
    m_dialogs->files.push_back(jpg);

    renderService().request(m_button, kBare + block(300, "#3366cc")
                                          + QStringLiteral("<img src='%1' width=10 height=10>").arg(never));
    // The note about the missing image comes only after the save: 保存成功 at index 2 and the note at
    // index 3.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->shown.size() >= 4, WaitMs);
    QCOMPARE(m_dialogs->shown.at(2).text, QStringLiteral("保存成功"));
    const auto note = m_dialogs->shown.at(3);
    QCOMPARE(note.title, QStringLiteral("温馨提示！"));
    QVERIFY2(note.text.contains(never) && note.text.contains(QStringLiteral("1 秒")), qPrintable(note.text));
    // Even with the image missing, the JPEG is written at the full 752-pixel width.
    QCOMPARE(QImageReader(jpg).size().width(), 752);
    QVERIFY(idle());
}

LANQI_WIDGET_TEST_MAIN(RenderOutcomesTest)

#include "render_outcomes_test.moc"
