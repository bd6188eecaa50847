/*
 * Looks up module descriptors by id and builds each one at most once. Each module unit's static
 * initialiser puts a factory into the factory table. The first findModule for an id calls that
 * factory and caches the result, and later calls return the same pointer. allModules walks the
 * fixed catalogue order, which builds every listed module it can. An id asked for before its unit
 * has registered finds nothing.
 */
#include "modules/registry.h"

#include <QHash>
#include <memory>

namespace lanqi {

namespace {
// The table is a function-local static so it exists even when another unit's static initialiser
// registers before this unit's globals are set up.
QHash<QString, ModuleFactory> &factories()
{
    static QHash<QString, ModuleFactory> table;
    return table;
}

QHash<QString, std::shared_ptr<Module>> &built()
{
    static QHash<QString, std::shared_ptr<Module>> table;
    return table;
}
} // namespace

// A second registration under the same id replaces the first. The true result only lets the macro
// store it in a static bool.
bool registerModule(const char *id, ModuleFactory factory)
{
    factories().insert(QString::fromLatin1(id), factory);
    return true;
}

QStringList catalogueIds()
{
    // An id registered but not listed here never appears in allModules. A listed id with no
    // factory is skipped.
    return {QStringLiteral("switch3"), QStringLiteral("switch20"), QStringLiteral("switch15"),
            QStringLiteral("carousel"), QStringLiteral("top9"), QStringLiteral("hot8"),
            QStringLiteral("color5"), QStringLiteral("zoom12"), QStringLiteral("groupbuy"),
            QStringLiteral("wangwang"), QStringLiteral("service"), QStringLiteral("desc1"),
            QStringLiteral("sizechart"), QStringLiteral("navcss"), QStringLiteral("shopsign"),
            QStringLiteral("fixedbg"), QStringLiteral("marquee"), QStringLiteral("combo"),
            QStringLiteral("diy")};
}

const Module *findModule(const QString &id)
{
    // A cached entry returns the same Module address every time. The shared_ptr keeps that address
    // stable when the hash grows.
    if (auto it = built().find(id); it != built().end())
        return it->get();
    const ModuleFactory f = factories().value(id);
    if (!f)
        return nullptr;
    auto module = std::make_shared<Module>(f());
    built().insert(id, module);
    return module.get();
}

QList<const Module *> allModules()
{
    QList<const Module *> list;
    for (const auto &id : catalogueIds())
        if (const Module *m = findModule(id))
            list.append(m);
    return list;
}

} // namespace lanqi
