/*
 * Implements pack, unpack and the --package option. readInput checks that the file exists and is
 * within the package size cap before reading it. pack turns a decoded template file into a
 * package, unpack writes a package's plain text back out, and applyPackageOption loads a package's
 * header and template into a form whose module takes its template from a package. A file over the
 * cap and a refused package exit 1; a missing, unreadable or unwritable file exits 2.
 */
#include "cli/package_command.h"
#include "cli/output.h"
#include "core/savefile.h"

#include "crypto/authoring.h"
#include "crypto/package.h"
#include "engine/engine.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace lanqi::cli {

namespace {

// The input file, or an exit code with its message. Templates and packages
// alike are refused above the loader's cap before they are read.
std::optional<QByteArray> readInput(const QString &path, int &code)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        code = fail(2, QStringLiteral("找不到文件：%1").arg(path));
        return std::nullopt;
    }
    // Uses the size on disk, so an oversized file is never read. The message shows the cap in
    // whole megabytes by integer division.
    if (info.size() > diy::MaxPackageBytes) {
        code = fail(1, QStringLiteral("文件超过 %1 MB：%2").arg(diy::MaxPackageBytes / (1024 * 1024)).arg(path));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        code = fail(2, QStringLiteral("无法读取文件：%1").arg(path));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // A read can fail after a successful open; readAll alone does not say so.
    if (file.error() != QFileDevice::NoError) {
        code = fail(2, QStringLiteral("无法读取文件：%1").arg(path));
        return std::nullopt;
    }
    return bytes;
}

int writeOutput(const QString &path, const QByteArray &bytes)
{
    if (!diy::writeFileBytes(path, bytes))
        return fail(2, cannotWriteMessage(path, lastSaveError()));
    return 0;
}

} // namespace

int runPackageCommand(const QStringList &positional, const QString &output)
{
    // run only hands over "pack" or "unpack", so anything other than "pack" means unpack.
    const QString &command = positional.at(0);
    const bool packing = command == QLatin1String("pack");
    if (positional.size() < 2)
        return fail(2, packing ? QStringLiteral("pack 需要模板文件：lanqi-cli pack TEMPLATE -o PACKAGE")
                               : QStringLiteral("unpack 需要模块包：lanqi-cli unpack PACKAGE -o TEMPLATE"));
    if (positional.size() > 2)
        return failExtraArguments(positional, 2);
    if (output.isEmpty())
        return fail(2, QStringLiteral("%1 需要 -o FILE。").arg(command));

    int code = 0;
    const auto bytes = readInput(positional.at(1), code);
    if (!bytes)
        return code;

    if (packing) {
        // A template the packer refuses exits 1, and nothing is written.
        const diy::PackResult r = diy::pack(diy::decodeTemplateFile(*bytes));
        if (!r.ok())
            return fail(1, r.error);
        return writeOutput(output, r.package);
    }

    const diy::ReadResult r = diy::readPackage(*bytes);
    if (!r.ok())
        return fail(1, diy::refusalNotice(r.status).text);
    return writeOutput(output, r.plain);
}

int applyPackageOption(FormModel &form, const QString &package)
{
    const Module &module = form.module();
    // Both mismatches exit 2: a package given to a module that takes none, and a package module
    // given none.
    if (!module.fromPackage()) {
        if (!package.isEmpty())
            return fail(2, QStringLiteral("模块 %1 的模板不来自模块包，不用 --package。").arg(module.id));
        return 0;
    }
    if (package.isEmpty())
        return fail(2, QStringLiteral("%1 模块的模板来自模块包：请用 --package FILE 指定模块包。").arg(module.id));
    int code = 0;
    const auto bytes = readInput(package, code);
    if (!bytes)
        return code;
    const diy::ReadResult r = diy::readPackage(*bytes);
    if (!r.ok())
        return fail(1, diy::refusalNotice(r.status).text);
    // Only the header and template text of an accepted package reach the form.
    applyPackageTexts(form, r.package.header, r.package.templateText);
    return 0;
}

} // namespace lanqi::cli
