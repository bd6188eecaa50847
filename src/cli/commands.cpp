/*
 * Dispatches lanqi-cli commands. parse splits the arguments into options and positional words, and
 * it applies --settings and --work-dir at once, before any command runs. run chooses the command
 * by the first positional word: render and batch get argc/argv and make their own application
 * object, while every other command shares a QCoreApplication created in run. template, generate,
 * preview and export resolve the module and build a FormModel, optionally seeded from the kept
 * draft; export then writes a data file, while generate and preview fill the form and print code
 * or a page. The exit codes are those in commands.h.
 */
#include "cli/commands.h"
#include "cli/output.h"
#include "core/savefile.h"

#include "cli/batch_command.h"
#include "cli/net_commands.h"
#include "cli/package_command.h"
#include "cli/recover_command.h"
#include "cli/render_command.h"
#include "cli/set_fields.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "engine/draft.h"
#include "engine/engine.h"
#include "engine/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace lanqi::cli {

namespace {

// A missing value can only come from the last argument, so error is set at most once.
struct Parsed {
    QStringList positional;
    QString output;
    QString quality;
    QString package;
    QStringList sets; // --set FIELD=VALUE, in order
    bool parts = false;
    bool draft = false; // start from the draft the program kept
    QString error;
};

// Options may appear anywhere among the words. Unrecognised words, including unknown dash options,
// go to positional for the command to judge.
Parsed parse(const QStringList &args)
{
    Parsed p;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Advances i past the consumed value; when the value is missing, into stays untouched and
        // run stops on p.error.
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
        else if (a == QLatin1String("--package"))
            takeValue(p.package);
        else if (a == QLatin1String("--set")) {
            QString assignment;
            takeValue(assignment);
            // Appended even when empty after a missing value, which is harmless because p.error
            // already stops the run.
            p.sets << assignment;
        } else if (a == QLatin1String("--parts"))
            p.parts = true;
        else if (a == QLatin1String("--draft"))
            p.draft = true;
        else if (a == QLatin1String("--settings")) {
            QString file;
            takeValue(file);
            // Takes effect during parsing, so even the commands handed off to other files see the
            // chosen settings file.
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

// positional[0] is the command word and positional[1] the module id.
const Module *moduleArg(const Parsed &p, int &code)
{
    if (p.positional.size() < 2) {
        code = fail(2, QStringLiteral("缺少模块名。用 lanqi-cli modules 查看可用的模块。"));
        return nullptr;
    }
    return knownModule(p.positional.at(1), code);
}

// The form as the program's draft of the module left it.
int applyKeptDraft(FormModel &form)
{
    const Module &m = form.module();
    // Passing the module's draft version lets a draft written by another version come back as
    // OtherVersion rather than being misread.
    const DraftRead read = readDraft(m.id, draftVersion(m));
    // Every status other than Ok exits 2 and names the draft path; a draft the module refuses
    // field by field exits 1.
    switch (read.status) {
    case DraftStatus::Ok: break;
    case DraftStatus::Missing: return fail(2, QStringLiteral("没有“%1”的草稿：%2").arg(m.caption, draftPath(m.id)));
    case DraftStatus::OtherVersion:
        return fail(2, QStringLiteral("草稿来自其他版本的程序，不能读取：%1").arg(draftPath(m.id)));
    case DraftStatus::Damaged: return fail(2, QStringLiteral("草稿已损坏：%1").arg(draftPath(m.id)));
    }
    if (!applyDraft(form, read.draft))
        return fail(1, QStringLiteral("草稿中有字段被模块拒绝：%1").arg(draftPath(m.id)));
    return 0;
}

} // namespace

// Printed by --help, and appended to the unknown-command refusal.
QString helpText()
{
    return QStringLiteral(
        "用法 / Usage: lanqi-cli COMMAND [ARGS] [--settings FILE] [--work-dir DIR]\n"
        "\n"
        "  modules                          列出已有模块：编号、名称、数据文件行数（以制表符分隔）\n"
        "  template ID                      输出模块的模板\n"
        "  generate ID [FILE]               输出“生成代码”的结果（默认值，或先导入数据文件 FILE）；\n"
        "                                   模块从代码中截取的内容（如旺旺连接）以“框名<TAB>内容”逐行写到标准错误，\n"
        "                                   加 --parts 时只把这些行写到标准输出\n"
        "  generate/preview ... --set NAME=TEXT\n"
        "                                   导入之后再按输入的方式设置一个框（可重复；选项也可写其标题）\n"
        "  preview ID [FILE] [-o OUT]       输出预览页面（-o：按程序写预览文件的方式写入 OUT）\n"
        "      --package PKG                diy 模块的 generate、preview 必须指定模块包 PKG（如“模块选择”载入）\n"
        "  export ID -o FILE                按“导出”的方式写出模块的默认值\n"
        "  generate、preview、export 加 --draft：从程序为该模块保存的草稿开始（工作文件夹的 drafts 文件夹），\n"
        "      如 export desc1 --draft -o 描述一.clc 把未导出的填写存成数据文件\n"
        "  generate、preview、export 可带 --set FIELD=VALUE（可重复）：在数据文件之后逐个设置字段。\n"
        "      FIELD 为控件名（如 Text18(74)）或去掉冒号的标签（如 宽）；没有标签的字段也可用它所在框的标题\n"
        "      （如 速度）。选项字段可写选项的文字（如 方向=上(U)）。值按键入的方式设置，字段自己的整理规则\n"
        "      照样生效：文字滚动的速度、宽、高只留数字，空或 0 变为 1，速度最多 100，宽最多 950。\n"
        "  count-lines FILE                 输出文件的行数\n"
        "  render ID [FILE] -o OUT.jpg [--quality N]\n"
        "                                   把描述模块渲染成一张 JPEG 图片（desc1、sizechart）\n"
        "  pack TEMPLATE -o PACKAGE         把模板文件（五行文件头加模板正文）打包成加密的 DIY 模块包\n"
        "  unpack PACKAGE -o TEMPLATE       把 DIY 模块包解密成模板文件（GB18030）\n"
        "  smart-fill URL                   按“智能填写”读取宝贝页面，输出图片、价格、标题（以制表符分隔）\n"
        "  check-update [NEWS-URL]          检查更新（默认读取设置中的新闻页面）\n"
        "  batch ID TABLE -o DIR [--render] [--quality N] [--jobs N] [--map FILE]\n"
        "                                   按商品表格（CSV、制表符分隔的文本、.xlsx、.xls、淘宝助理导出的表格）\n"
        "                                   每行生成代码和数据文件：DIR/<行>-<ID>.html、.clc；--render 同时渲染图片\n"
        "                                   <行>-<ID>.jpg（desc1、sizechart），--jobs N 同时渲染 N 行（默认每个\n"
        "                                   处理器核心一行）；--map FILE 指定表格的列填哪个字段\n"
        "  batch --print-map ID TABLE [-o FILE]\n"
        "                                   写出表格的列对应初稿，改好后交给 --map\n"
        "  recover ID CODEFILE -o DATAFILE  从模块生成的代码恢复输入，写成数据文件\n"
        "                                   （代码文件最大 16MB；diy 模块同样要用 --package PKG）\n"
        "  --help, --version\n"
        "\n"
        "退出码 / Exit codes: 0 成功；1 数据文件或字段被模块拒绝（错误信息在标准错误输出）；\n"
        "batch 有行失败或表格的列名不能用，recover 的代码与模板对不上或有歧义，也是 1；\n"
        "2 用法错误、未知模块或字段、文件不存在、过大、无法读取或写入、生成的代码过大。\n"
        "smart-fill：1 宝贝地址被拒绝，2 填写失败（信息在标准错误输出）。\n"
        "check-update：0 已是最新版本；3 发现新版本（现用版本、最新版本和下载地址在标准输出）；\n"
        "2 连接服务器失败或暂无可更新版本（信息在标准错误输出）。\n");
}

int run(int argc, char *argv[], const QStringList &args)
{
    // A missing option value exits before any command, though --settings or --work-dir may already
    // be applied.
    const Parsed p = parse(args);
    if (!p.error.isEmpty())
        return fail(2, p.error);
    const QString command = p.positional.value(0);
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")
        || command == QLatin1String("help")) {
        put(stdout, helpText());
        // A bare call prints the help but still exits 2 as a usage error; asking for help exits 0.
        return command.isEmpty() ? 2 : 0;
    }
    if (command == QLatin1String("--version")) {
        // LANQI_VERSION is joined to the literal at compile time, so it must expand to a string
        // literal.
        put(stdout, QStringLiteral("lanqi-cli " LANQI_VERSION "\n"));
        return 0;
    }

    // These two come before the shared QCoreApplication because they create their own application
    // object, a QApplication when rendering.
    if (command == QLatin1String("render"))
        return runRender(argc, argv, p.positional, p.output, p.quality);
    if (command == QLatin1String("batch"))
        return runBatch(argc, argv, p.positional, p.output, p.quality);

    QCoreApplication app(argc, argv);
    if (command == QLatin1String("pack") || command == QLatin1String("unpack"))
        return runPackageCommand(p.positional, p.output);
    if (isNetCommand(command))
        return runNetCommand(p.positional);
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
        // A negative count means the file could not be read.
        const int n = CountLines(file);
        if (n < 0)
            return fail(2, QStringLiteral("无法读取文件：%1").arg(file));
        put(stdout, QString::number(n) + u'\n');
        return 0;
    }

    if (command == QLatin1String("recover"))
        return runRecover(p.positional, p.output, p.package);

    const Module *m = nullptr;
    if (command == QLatin1String("template") || command == QLatin1String("generate")
        || command == QLatin1String("preview") || command == QLatin1String("export")) {
        m = moduleArg(p, code);
        if (!m)
            return code;
    } else {
        // Reached by any word not handled above, including single-dash options that took the
        // command position.
        return fail(2, QStringLiteral("未知的命令：%1\n\n").arg(command) + helpText());
    }

    if (command == QLatin1String("template")) {
        // template always uses the default values; --draft, --set and a data file play no part.
        put(stdout, templateText(*m, defaultValues(*m)));
        return 0;
    }
    FormModel form(*m);
    // The draft goes in first, so a data file and --set entries applied later override it.
    if (p.draft)
        if (int rc = applyKeptDraft(form))
            return rc;
    if (command == QLatin1String("export")) {
        if (p.output.isEmpty())
            return fail(2, QStringLiteral("export 需要 -o FILE。"));
        // The start values (or the draft) and --set only: a data file needs
        // no template.
        QString error;
        // setFields returns a nonzero exit code and puts its message in error. A FILE argument and
        // --package are not read on this path.
        if (int rc = setFields(form, p.sets, &error))
            return fail(rc, error);
        if (int rc = tellNotices(*m, form.takeNotices()))
            return rc;
        const Values &values = form.values();
        // A box with a line break would make a file its own module refuses.
        const QStringList broken = boxesWithLineBreaks(*m, values);
        // For example, line breaks in two boxes give both captions joined with 、 in a single
        // refusal.
        if (!broken.isEmpty()) {
            QStringList captions;
            for (const auto &name : broken)
                captions << boxCaption(*m, name);
            return fail(1, QStringLiteral("%1中有换行：数据文件每行只存一项，带换行的文件导入时会被拒绝。")
                               .arg(captions.join(u'、')));
        }
        if (!writeDataFile(p.output, exportLines(*m, values)))
            return fail(2, cannotWriteMessage(p.output, lastSaveError()));
        return 0;
    }

    // A nonzero result from fillForm, which takes the data file at positional[2], the package and
    // the --set list, is returned as the exit code.
    if (int rc = fillForm(form, p.positional.value(2), p.package, p.sets))
        return rc;
    const Values &values = form.values();
    const Outcome out = command == QLatin1String("generate") ? generateCode(*m, values) : previewPage(*m, values);
    if (!out.ok())
        return fail(isCodeTooLarge(out) ? 2 : 1, out.error);
    // preview with -o writes the page and prints nothing. generate ignores -o and always prints.
    if (command == QLatin1String("preview") && !p.output.isEmpty()) {
        if (!writeTextFile(p.output, out.text))
            return fail(2, cannotWriteMessage(p.output, lastSaveError()));
        return 0;
    }
    if (command == QLatin1String("generate") && !m->extracts.isEmpty()) {
        // A box the code does not yield comes out empty from value(), so every extract still gets
        // a line.
        const Values cut = extractedValues(*m, out.text);
        QString parts;
        for (const auto &e : m->extracts)
            parts += e.box + u'\t' + cut.value(e.box) + u'\n';
        // With --parts, only the box<TAB>content lines are printed, and the code itself is left
        // out.
        if (p.parts) {
            put(stdout, parts);
            return 0;
        }
        put(stderr, parts);
    }
    put(stdout, out.text);
    return 0;
}

} // namespace lanqi::cli
