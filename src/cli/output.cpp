/*
 * Output helpers shared by every command. Text is written as UTF-8 and flushed at once, so
 * standard output and standard error appear in the order they were written. Refusals go to
 * standard error, and the exit code is handed back.
 */
#include "cli/output.h"

#include "engine/registry.h"

namespace lanqi::cli {

void put(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int fail(int code, const QString &message)
{
    put(stderr, message + u'\n');
    return code;
}

int failExtraArguments(const QStringList &args, qsizetype from)
{
    return fail(2, QStringLiteral("多余的参数：%1").arg(args.mid(from).join(u' ')));
}

const Module *knownModule(const QString &id, int &code)
{
    const Module *m = findModule(id);
    // Sets code only on failure; the caller tests the pointer and returns code.
    if (!m)
        code = fail(2, QStringLiteral("未知的模块：%1。用 lanqi-cli modules 查看可用的模块。").arg(id));
    return m;
}

} // namespace lanqi::cli
