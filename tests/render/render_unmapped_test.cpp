// The render window must never reach the screen. Checked where it matters, on
// a real window system: a virtual X display of the test's own, a render in a
// child process on the xcb platform, and the display's list of viewable
// windows read all the while.
#include "render/render_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace lanqi;

namespace {

constexpr int kPageHeight = 6000; // more than one tile

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The child: renders one page as the program does, stays a moment after the
// capture (a late map would show then) and reports what it got.
int runChild(int argc, char **argv, const QString &page)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    RenderWindow window;
    window.navigate(page);
    if (!window.waitForPageCompleted(60000))
        return 3;
    say("completed");
    const QImage image = window.capture(60000);
    say("captured " + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + ' '
        + (image.isNull() ? QByteArray() : image.pixelColor(10, kPageHeight - 10).name().toLatin1()));
    QEventLoop idle;
    QTimer::singleShot(1500, &idle, &QEventLoop::quit);
    idle.exec();
    return image.isNull() ? 4 : 0;
}

} // namespace

class RenderUnmappedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendersWithoutMappingAWindow();
};

void RenderUnmappedTest::rendersWithoutMappingAWindow()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        QSKIP("Xvfb or xdotool is not installed (scripts/setup.sh installs them)");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style><body style='margin:0'>"
                               "<div style='width:752px;height:%1px;background:#3060c0'></div>")
                    .arg(kPageHeight)
                    .toUtf8());
    }

    // The server picks a free display and writes its number to us.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  // Without it the server starts afresh whenever its last client leaves,
                  // and a client that comes in meanwhile is turned away.
                  QStringLiteral("-noreset")});
    QVERIFY(server.waitForStarted());
    auto stopServer = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
    const QString display = u':' + QString::fromLatin1(server.readLine().trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // Every viewable window but the root, by id and name.
    auto viewable = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool,
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QString()});
        p.waitForFinished(5000);
        QStringList ids = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QProcess root;
        root.setProcessEnvironment(env);
        root.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-int")});
        root.waitForFinished(5000);
        const QByteArray rootInfo = root.readAllStandardOutput();
        QStringList shown;
        for (const QString &id : ids) {
            if (rootInfo.contains("Window id: " + id.toLatin1() + ' '))
                continue;
            QProcess name;
            name.setProcessEnvironment(env);
            name.start(xdotool, {QStringLiteral("getwindowname"), id});
            name.waitForFinished(5000);
            shown << id + QStringLiteral(" \"") + QString::fromUtf8(name.readAllStandardOutput().trimmed()) + u'"';
        }
        return shown;
    };
    QCOMPARE(viewable(), QStringList()); // a bare display to begin with

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), page});
    QVERIFY(child.waitForStarted());
    QStringList seen;
    QByteArray out;
    while (child.state() != QProcess::NotRunning) {
        child.waitForFinished(100);
        out += child.readAllStandardOutput();
        for (const QString &id : viewable())
            if (!seen.contains(id))
                seen << id;
    }
    out += child.readAllStandardOutput();

    QCOMPARE(child.exitCode(), 0);
    // Painted off the screen all the same, down to the last tile.
    QVERIFY2(out.contains("captured 752 " + QByteArray::number(kPageHeight) + " #3060c0"), out.constData());
    QVERIFY2(seen.isEmpty(), qPrintable(QStringLiteral("windows mapped during the render: ") + seen.join(u' ')));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(1, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    RenderUnmappedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "render_unmapped_test.moc"
