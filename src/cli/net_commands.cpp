/*
 * Runs the two network commands under the caller's application object. Each starts an asynchronous
 * SmartFill or UpdateCheck, waits in a local QEventLoop, and turns the signals into output and an
 * exit code captured by reference. smart-fill prints the fields it finds as name<TAB>value lines;
 * it exits 1 on a refused address and 2 on failure. check-update prints version lines and exits 0,
 * 3 or 2.
 */
#include "cli/net_commands.h"
#include "cli/output.h"

#include "net/smartfill.h"
#include "net/updatecheck.h"

#include <QEventLoop>
#include <cstdio>

namespace lanqi::cli {

namespace {

// The same fill as the "智能填写" button; one line per field found, so the
// markers can be checked against a page by hand.
int smartFill(const QString &address)
{
    SmartFill fill;
    // A refusal comes back synchronously, before any network work, so the loop is never entered
    // for it.
    const QString refusal = fill.start(address);
    if (!refusal.isEmpty())
        return fail(1, refusal);
    int code = 0;
    QEventLoop loop;
    QObject::connect(&fill, &SmartFill::filled, &loop, [&](const ItemFields &fields) {
        const QList<std::pair<const char *, const std::optional<QString> *>> rows
            = {{"picture", &fields.picture}, {"price", &fields.price}, {"title", &fields.title}};
        QStringList missing;
        // Missing fields are only named on standard error; the exit code stays 0 as long as the
        // fill itself succeeded.
        for (const auto &[name, value] : rows) {
            if (*value)
                put(stdout, QString::fromLatin1(name) + u'\t' + **value + u'\n');
            else
                missing << QString::fromLatin1(name);
        }
        if (!missing.isEmpty())
            put(stderr, QStringLiteral("页面中没有这些字段的标记：%1\n").arg(missing.join(QStringLiteral("、"))));
        loop.quit();
    });
    QObject::connect(&fill, &SmartFill::failed, &loop, [&](const QString &message) {
        code = fail(2, message);
        loop.quit();
    });
    loop.exec();
    return code;
}

int checkUpdate(const QString &newsPage)
{
    UpdateCheck check;
    // Stays 0 for up to date, becomes 3 for a newer version and 2 for no archive or a failed
    // connection. Only finished quits the loop, so the outcome signals set the code before it.
    int code = 0;
    QEventLoop loop;
    QObject::connect(&check, &UpdateCheck::upToDate, &loop, [&](const QString &running, const QString &offered) {
        put(stdout, QString::fromUtf16(UpToDateMessage) + u'\n');
        put(stdout, QStringLiteral("running\t%1\noffered\t%2\n").arg(running, offered));
    });
    QObject::connect(
        &check, &UpdateCheck::newerOffered, &loop,
        [&](const QString &running, const QString &offered, const QUrl &archive) {
            put(stdout,
                QStringLiteral("running\t%1\noffered\t%2\narchive\t%3\n").arg(running, offered, archive.toString()));
            code = 3;
        });
    QObject::connect(&check, &UpdateCheck::noArchive, &loop,
                     [&] { code = fail(2, QString::fromUtf16(NoUpdateMessage)); });
    QObject::connect(&check, &UpdateCheck::connectionFailed, &loop,
                     [&](const QString &reason) { code = fail(2, connectionFailure(reason)); });
    QObject::connect(&check, &UpdateCheck::finished, &loop, &QEventLoop::quit);
    // An empty argument passes an empty QUrl, which the help text says means the news page from
    // the settings.
    check.start(newsPage.isEmpty() ? QUrl() : QUrl(newsPage));
    loop.exec();
    return code;
}

} // namespace

bool isNetCommand(const QString &command)
{
    return command == QLatin1String("smart-fill") || command == QLatin1String("check-update");
}

int runNetCommand(const QStringList &positional)
{
    const QString command = positional.value(0);
    // At most one argument follows the command; check-update may have none, and then value(1) is
    // empty.
    if (positional.size() > 2)
        return failExtraArguments(positional, 2);
    if (command == QLatin1String("smart-fill")) {
        if (positional.size() < 2)
            return fail(2, QStringLiteral("缺少宝贝地址。"));
        return smartFill(positional.at(1));
    }
    return checkUpdate(positional.value(1));
}

} // namespace lanqi::cli
