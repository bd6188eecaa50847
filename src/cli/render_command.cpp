#include "cli/render_command.h"

#include <cstdio>

namespace lanqi::cli {

int runRender(int, char *[], const QStringList &, const QString &, const QString &)
{
    std::fputs("render: 尚无可渲染的描述模块。\n", stderr);
    return 2;
}

} // namespace lanqi::cli
