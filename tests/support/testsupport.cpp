/*
 * Test seams: ScriptedDialogs stands in for every dialog while it exists. It records each dialog
 * shown and returns queued answers, files, texts and colours in order. Sandbox redirects the work
 * folder, settings file and thumbnails into its own temporary folder, points network settings at
 * loopback and blocks outside requests, then undoes the overrides when destroyed. The free helpers
 * read a JPEG's first quantisation table and wait on web views.
 */
#include "support/testsupport.h"

#include <utility>

#include "core/draftfile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/shell.h"
#include "render/page_thumbnails.h"
#include "render/shop_runtime.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

namespace lanqi::test {

// Installs itself as the dialogs for its lifetime.
ScriptedDialogs::ScriptedDialogs() { setDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { setDialogs(nullptr); }

// True when there is no shell or no main window to disable.
static bool mainEnabled() { return !(shell() && shell()->mainWindow()) || shell()->mainWindow()->isEnabled(); }

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const auto &s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

void ScriptedDialogs::message(const QString &text, const QString &title, Icon)
{
    shown.append({QStringLiteral("message"), title, text});
}

bool ScriptedDialogs::question(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("question"), title, text});
    // Answers are used front first; once they run out, every question gets false.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

// Records the dialog and whether the main window was enabled at that moment. The hook is cleared
// by exchange before it runs, so it fires once and may arm a new one. With no files left the
// result is an empty string.
QString ScriptedDialogs::nextFile(const QString &kind, const QString &title, const QString &text)
{
    shown.append({kind, title, text});
    mainWindowEnabledDuringDialog.append(mainEnabled());
    if (whileFileDialogOpen)
        std::exchange(whileFileDialogOpen, nullptr)();
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedDialogs::openFile(const QString &title, const QList<FileFilter> &)
{
    return nextFile(QStringLiteral("open"), title);
}

QString ScriptedDialogs::saveFile(const QString &title, const QList<FileFilter> &)
{
    return nextFile(QStringLiteral("save"), title);
}

QString ScriptedDialogs::saveFileAs(const QString &title, const QList<FileFilter> &, const QString &proposedName)
{
    return nextFile(QStringLiteral("save"), title, proposedName);
}

QString ScriptedDialogs::browseFolder(const QString &title) { return nextFile(QStringLiteral("folder"), title); }

std::optional<QString> ScriptedDialogs::askLongText(const QString &title, const QString &label,
                                                    const std::function<std::optional<QString>()> &load)
{
    shown.append({QStringLiteral("longtext"), title, label});
    mainWindowEnabledDuringDialog.append(mainEnabled());
    // With loadFromFile and a loader, the loader's result is returned and longTexts is left
    // untouched.
    if (loadFromFile && load)
        return load();
    if (longTexts.empty())
        return std::nullopt;
    auto text = longTexts.front();
    longTexts.pop_front();
    return text;
}

std::optional<qint32> ScriptedDialogs::chooseColour()
{
    shown.append({QStringLiteral("colour"), {}, {}});
    // With no colours queued, the dialog counts as cancelled.
    if (colours.empty())
        return std::nullopt;
    auto c = colours.front();
    colours.pop_front();
    return c;
}

void blockOutsideRequests()
{
    // The shop runtime holds the profile's one interceptor; it answers the
    // shop's assets and the sample pictures itself and blocks the rest.
    installShopRuntime(QWebEngineProfile::defaultProfile());
    setOutsideRequestsBlocked(true);
}

Sandbox::Sandbox()
{
    // The work folder, settings file and thumbnails all live in m_dir, which the Sandbox owns.
    // Asset host and news page point at the loopback address.
    WorkFolder::setOverride(m_dir.filePath(QStringLiteral("work")));
    WorkFolder::ensure();
    Settings::setFile(m_dir.filePath(QStringLiteral("lanqi.ini")));
    Settings::setText(keys::AssetHost, QStringLiteral("http://127.0.0.1:9"));
    Settings::setText(keys::NewsPage, QStringLiteral("http://127.0.0.1:9/news.htm"));
    // Every page starts from its start values: a draft one page of a test
    // leaves behind would be read by the next page of the module. The tests
    // of drafts turn them on.
    Settings::setText(keys::Drafts, QStringLiteral("false"));
    PageThumbnails::setFolder(m_dir.filePath(QStringLiteral("thumbnails")));
    blockOutsideRequests();
}

Sandbox::~Sandbox()
{
    // Clears the overrides so the next test starts from its own Sandbox.
    WorkFolder::setOverride(QString());
    Settings::setFile(QString());
    // A thumbnail still being drawn would outlive the test.
    PageThumbnails::instance().stop();
    PageThumbnails::setFolder(QString());
}

QString Sandbox::workFile(const QString &name) const { return WorkFolder::file(name); }

// Walks the markers from offset 2, past start-of-image. Each segment is FF, a type byte and a
// big-endian length that counts itself, so the walk skips 2 + length. The first FF DB segment
// returns the 64 bytes after its table-number byte: FF DB 00 43 00 v0 … v63. A non-FF byte where a
// marker belongs, or no such segment, gives an empty list.
QList<int> jpegLuminanceTable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    for (qsizetype i = 2; i + 4 < d.size();) {
        if (uchar(d[i]) != 0xFF)
            return {};
        const int length = (uchar(d[i + 2]) << 8) | uchar(d[i + 3]);
        if (uchar(d[i + 1]) == 0xDB && i + 5 + 64 <= d.size()) {
            QList<int> table;
            for (int k = 0; k < 64; ++k)
                table << uchar(d[i + 5 + k]);
            return table;
        }
        i += 2 + length;
    }
    return {};
}

bool waitForLoad(QWebEngineView *view, int timeoutMs)
{
    // The spy starts with this call, so only a load finishing after it counts; false when none
    // finishes within timeoutMs.
    QSignalSpy spy(view, &QWebEngineView::loadFinished);
    return spy.wait(timeoutMs);
}

QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    // The done flag covers a callback that runs before the loop starts. On timeout the result
    // stays an invalid QVariant.
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

} // namespace lanqi::test
