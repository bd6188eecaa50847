#pragma once
// What every command writes: UTF-8 text to a stream at once, and refusals on
// standard error with their exit code.
#include <QString>
#include <QStringList>

#include <cstdio>

namespace lanqi {
struct Module;
}

namespace lanqi::cli {

void put(FILE *stream, const QString &text);
// Says the message on standard error and hands back the exit code.
int fail(int code, const QString &message);
// Refuses the arguments from index `from` on as one too many (exit 2).
int failExtraArguments(const QStringList &args, qsizetype from);
// The module called id, or nullptr after saying that there is none (exit 2).
const Module *knownModule(const QString &id, int &code);

} // namespace lanqi::cli
