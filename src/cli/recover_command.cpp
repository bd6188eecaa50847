#include "cli/recover_command.h"
#include "cli/output.h"
#include "cli/package_command.h"
#include "cli/set_fields.h"
#include "core/savefile.h"

#include "core/datafile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace lanqi::cli {

int runRecover(const QStringList &positional, const QString &output, const QString &package)
{
    if (positional.size() < 3)
        return fail(2, QStringLiteral("用法：lanqi-cli recover ID CODEFILE -o DATAFILE"));
    if (positional.size() > 3)
        return failExtraArguments(positional, 3);
    const QString id = positional.at(1);
    int code = 0;
    const Module *m = knownModule(id, code);
    if (!m)
        return code;
    if (m->lines.isEmpty())
        return fail(2, QStringLiteral("模块 %1 没有数据文件，无法从代码恢复。").arg(id));
    if (output.isEmpty())
        return fail(2, QStringLiteral("recover 需要 -o DATAFILE。"));
    // The DIY module reads code by the template of a package, as the page does
    // once a package is loaded.
    FormModel start(*m);
    if (int rc = applyPackageOption(start, package))
        return rc;
    const QString file = positional.at(2);
    if (!QFileInfo(file).isFile())
        return fail(2, QStringLiteral("找不到文件：%1").arg(file));
    // The window's cap, told before anything is read.
    if (QFileInfo(file).size() > MaxCodeSize)
        return fail(2, codeFileTooLarge());
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("无法读取文件：%1").arg(file));
    // A file that grew since it was measured is read no further than the cap.
    const QByteArray bytes = in.read(MaxCodeSize + 1);
    if (bytes.size() > MaxCodeSize)
        return fail(2, codeFileTooLarge());

    const Recovery r = recover(start, decodeTextFile(bytes));
    if (!r.ok())
        return fail(1, r.error);
    if (int rc = tellNotices(*m, r.notices))
        return rc;
    const QStringList lines = exportLines(*m, r.values);
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (lines.at(k).contains(u'\r') || lines.at(k).contains(u'\n'))
            put(stderr, QStringLiteral("注意：字段%1含有换行，这个数据文件在程序中导入时会被拒绝。")
                            .arg(describeField(*m, m->lines.at(k))));
    if (!writeDataFile(output, lines))
        return fail(2, cannotWriteMessage(output, lastSaveError()));
    return 0;
}

} // namespace lanqi::cli
