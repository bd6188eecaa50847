#pragma once
// Runs lanqi-cli (LANQI_CLI, defined for every cli_ test) and waits for it
// with the event loop running, so a loopback server of the test process can
// answer the command meanwhile. A run that does not end in time is killed
// and reported with code -1.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace lanqi::test {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
    qint64 ms = 0; // from the start to the end of the run
};

inline CliRun cli(const QStringList &args, int timeoutMs = 240000)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(LANQI_CLI), args);
    if (!p.waitForStarted())
        return {};
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            clock.elapsed()};
}

} // namespace lanqi::test
