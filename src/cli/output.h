#pragma once
// What every command writes: UTF-8 text to a stream at once, and refusals on
// standard error with their exit code.
#include <QString>

#include <cstdio>

namespace lanqi {
struct Module;
}

namespace lanqi::cli {

void put(FILE *stream, const QString &text);
// Says the message on standard error and hands back the exit code.
int fail(int code, const QString &message);
// The module called id, or nullptr after saying that there is none (exit 2).
const Module *knownModule(const QString &id, int &code);

} // namespace lanqi::cli
