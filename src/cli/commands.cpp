#include "cli/commands.h"

#include "cli/render_command.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "framework/engine.h"
#include "modules/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace lanqi::cli {

namespace {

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

struct Parsed {
    QStringList positional;
    QString output;
    QString quality;
    QString error;
};

Parsed parse(const QStringList &args)
{
    Parsed p;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto takeValue = [&](QString &into) {
            if (i + 1 >= args.size())
                p.error = QStringLiteral("选项 %1 缺少参数").arg(a);
            else
                into = args.at(++i);
        };
        if (a == QLatin1String("-o") || a == QLatin1String("--output"))
            takeValue(p.output);
        else if (a == QLatin1String("--quality"))
            takeValue(p.quality);
        else if (a == QLatin1String("--settings")) {
            QString file;
            takeValue(file);
            Settings::setFile(file);
        } else if (a == QLatin1String("--work-dir")) {
            QString dir;
            takeValue(dir);
            WorkFolder::setOverride(dir);
        } else
            p.positional << a;
    }
    return p;
}

// The module's values: its defaults, or a data file read as "导入" reads it.
int loadValues(const Module &m, const QString &file, Values &values)
{
    values = defaultValues(m);
    if (file.isEmpty())
        return 0;
    if (!QFileInfo(file).isFile())
        return fail(2, QStringLiteral("找不到文件：%1").arg(file));
    switch (importFile(m, values, file)) {
    case ImportStatus::Ok:
        return 0;
    case ImportStatus::Refused:
        return fail(1, m.refusal);
    case ImportStatus::Unreadable:
        break;
    }
    return fail(2, QStringLiteral("无法读取文件：%1").arg(file));
}

const Module *moduleArg(const Parsed &p, int &code)
{
    if (p.positional.size() < 2) {
        code = fail(2, QStringLiteral("缺少模块名。用 lanqi-cli modules 查看可用的模块。"));
        return nullptr;
    }
    const Module *m = findModule(p.positional.at(1));
    if (!m)
        code = fail(2, QStringLiteral("未知的模块：%1。用 lanqi-cli modules 查看可用的模块。").arg(p.positional.at(1)));
    return m;
}

} // namespace

QString helpText()
{
    return QStringLiteral(
        "用法 / Usage: lanqi-cli COMMAND [ARGS] [--settings FILE] [--work-dir DIR]\n"
        "\n"
        "  modules                          列出已有模块：编号、名称、数据文件行数（以制表符分隔）\n"
        "  template ID                      输出模块的模板\n"
        "  generate ID [FILE]               输出“生成代码”的结果（默认值，或先导入数据文件 FILE）\n"
        "  preview ID [FILE] [-o OUT]       输出预览页面（-o：按程序写预览文件的方式写入 OUT）\n"
        "  export ID -o FILE                按“导出”的方式写出模块的默认值\n"
        "  count-lines FILE                 输出文件的行数\n"
        "  render ID [FILE] -o OUT.jpg [--quality N]\n"
        "                                   把描述模块渲染成一张 JPEG 图片（desc1、sizechart）\n"
        "  --help, --version\n"
        "\n"
        "退出码 / Exit codes: 0 成功；1 数据文件或字段被模块拒绝（错误信息在标准错误输出）；\n"
        "2 用法错误、未知模块、文件不存在、无法读取或写入、生成的代码过大。\n");
}

int run(int argc, char *argv[], const QStringList &args)
{
    const Parsed p = parse(args);
    if (!p.error.isEmpty())
        return fail(2, p.error);
    const QString command = p.positional.value(0);
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")
        || command == QLatin1String("help")) {
        put(stdout, helpText());
        return command.isEmpty() ? 2 : 0;
    }
    if (command == QLatin1String("--version")) {
        put(stdout, QStringLiteral("lanqi-cli 1.0.6\n"));
        return 0;
    }

    if (command == QLatin1String("render"))
        return runRender(argc, argv, p.positional, p.output, p.quality);

    QCoreApplication app(argc, argv);
    int code = 0;
    if (command == QLatin1String("modules")) {
        for (const Module *m : allModules())
            put(stdout, QStringLiteral("%1\t%2\t%3\n").arg(m->id, m->caption).arg(m->lineCount()));
        return 0;
    }
    if (command == QLatin1String("count-lines")) {
        const QString file = p.positional.value(1);
        if (file.isEmpty())
            return fail(2, QStringLiteral("缺少文件名。"));
        if (!QFileInfo(file).isFile())
            return fail(2, QStringLiteral("找不到文件：%1").arg(file));
        const int n = CountLines(file);
        if (n < 0)
            return fail(2, QStringLiteral("无法读取文件：%1").arg(file));
        put(stdout, QString::number(n) + u'\n');
        return 0;
    }

    const Module *m = nullptr;
    if (command == QLatin1String("template") || command == QLatin1String("generate")
        || command == QLatin1String("preview") || command == QLatin1String("export")) {
        m = moduleArg(p, code);
        if (!m)
            return code;
    } else {
        return fail(2, QStringLiteral("未知的命令：%1\n\n").arg(command) + helpText());
    }

    if (command == QLatin1String("template")) {
        put(stdout, templateText(*m));
        return 0;
    }
    if (command == QLatin1String("export")) {
        if (p.output.isEmpty())
            return fail(2, QStringLiteral("export 需要 -o FILE。"));
        if (!writeDataFile(p.output, exportLines(*m, defaultValues(*m))))
            return fail(2, QStringLiteral("无法写入文件：%1").arg(p.output));
        return 0;
    }

    Values values;
    if (int rc = loadValues(*m, p.positional.value(2), values))
        return rc;
    const Outcome out = command == QLatin1String("generate") ? generateCode(*m, values) : previewPage(*m, values);
    if (!out.ok())
        return fail(isCodeTooLarge(out) ? 2 : 1, out.error);
    if (command == QLatin1String("preview") && !p.output.isEmpty()) {
        if (!writeTextFile(p.output, out.text))
            return fail(2, QStringLiteral("无法写入文件：%1").arg(p.output));
        return 0;
    }
    put(stdout, out.text);
    return 0;
}

} // namespace lanqi::cli
