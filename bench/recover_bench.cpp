// Times "从代码恢复" over every module that has a data file, with hostile code
// of a given size: long runs of one character, deep nesting, the template's
// own pieces repeated, the module's code with a field grown to the whole
// size (read back, and cut short), and the code put into its own field again
// and again. Prints each module's slowest input in CPU milliseconds per
// megabyte of code (a million characters), and the slowest of all.
//
//   recover_bench [MEGABYTES] [MODULE...]
#include "core/codematch.h"
#include "core/settings.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "modules/other/diy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace lanqi;

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString filled(const QString &unit, qsizetype size)
{
    return unit.isEmpty() ? QString(size, u'x') : unit.repeated(size / unit.size() + 1).left(size);
}

// The form as the page has it: the defaults, and for the DIY module a
// package's template with every kind of placeholder a package may use.
Values startValues(const Module &m)
{
    Values values = defaultValues(m);
    if (m.id == QString::fromUtf16(diy::ModuleId))
        values.insert(diy::templateBox(),
                      QStringLiteral("<div style=\"background:[背景颜色];color:[字体颜色]\">\r\n"
                                     "<a href=\"\"[连接一]\"\"><img src=\"\"[图片一]\"\"></a><p>[标题一]</p>"
                                     "<b style=\"color:[价售颜色]\">[价格一]</b> <i>[已售一]</i>\r\n"
                                     "<a href=\"\"[连接二]\"\"><img src=\"\"[图片二]\"\"></a><p>[标题二]</p>\r\n"
                                     "<img src=\"\"[素材一]\"\"><hr style=\"color:[其他颜色]\"></div>"));
    return values;
}

// A box the code carries as free text: its text can grow to any size.
QString freeTextSlot(const Module &m, const CodePattern &pattern)
{
    for (const QString &name : pattern.slots) {
        const Field *f = m.field(name);
        if (f && (f->kind == FieldKind::Line || f->kind == FieldKind::MultiLine) && !f->digitsOnly
            && pattern.slots.count(name) == 1)
            return name;
    }
    return {};
}

QList<std::pair<const char *, QString>> hostileCodes(const Module &m, const Values &defaults, qsizetype size)
{
    const QString code = generateCode(m, defaults).text;
    const CodePattern pattern = recoveryPattern(m, defaults);
    QList<std::pair<const char *, QString>> codes = {
        {"run of <", QString(size, u'<')},
        {"run of blanks", QString(size, u' ')},
        {"run of a letter", QString(size, u'a')},
        {"nested tags", filled(QStringLiteral("<div>"), size / 2) + filled(QStringLiteral("</div>"), size / 2)},
        {"the code's start repeated", filled(code.left(2000), size)},
        {"the template's pieces repeated", filled(pattern.pieces.join(QString()), size)},
        {"the pieces with blanks between", filled(pattern.pieces.join(QStringLiteral("  ")), size)},
    };
    if (const QString slot = freeTextSlot(m, pattern); !slot.isEmpty()) {
        Values values = defaults;
        values.insert(slot, QString(size, u'x'));
        const QString grown = generateCode(m, values).text;
        codes.append({"a field the whole size", grown});
        codes.append({"a field the whole size, cut short", grown.chopped(10)});
        // The code put into its own field until it fills the size.
        QString nested = code;
        while (nested.size() < size) {
            values.insert(slot, nested);
            nested = generateCode(m, values).text;
        }
        codes.append({"the code nested in its own field", nested});
    }
    return codes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini")));
    WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));

    const double megabytes = argc > 1 ? std::max(0.01, atof(argv[1])) : 1.0;
    const qsizetype size = qsizetype(megabytes * 1e6);
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);

    double worst = 0;
    QString worstAt;
    for (const Module *m : allModules()) {
        if (m->lines.isEmpty() || (!only.isEmpty() && !only.contains(m->id)))
            continue;
        double slowest = 0;
        const char *slowestInput = "";
        const Values form = startValues(*m);
        for (const auto &[name, code] : hostileCodes(*m, form, size)) {
            QElapsedTimer wall;
            wall.start();
            const double start = cpuSeconds();
            const Recovery r = recover(*m, code, form);
            const double cpu = cpuSeconds() - start;
            const double perMb = cpu * 1000 / (double(code.size()) / 1e6);
            std::printf("  %-10s %-34s %8.2f MB  %7.0f ms CPU  %7.0f ms wall  %6.0f ms/MB  %s\n", qPrintable(m->id),
                        name, double(code.size()) / 1e6, cpu * 1000, double(wall.nsecsElapsed()) / 1e6, perMb,
                        r.ok() ? "read" : "refused");
            if (perMb > slowest) {
                slowest = perMb;
                slowestInput = name;
            }
        }
        std::printf("%-10s slowest: %.0f ms/MB (%s)\n", qPrintable(m->id), slowest, slowestInput);
        std::fflush(stdout);
        if (slowest > worst) {
            worst = slowest;
            worstAt = m->id + QStringLiteral(", ") + QString::fromLatin1(slowestInput);
        }
    }
    std::printf("slowest of all: %.0f ms CPU per MB (%s)\n", worst, qPrintable(worstAt));
    return 0;
}
