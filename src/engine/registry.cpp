/*
 * Keeps two function-local static tables: module factories by id, filled by registerModule during
 * static initialization, and the modules built from them. findModule builds a module on first
 * request and caches it, so each id is built at most once. The returned pointer stays valid
 * because the table keeps its shared_ptr for the life of the program. allModules builds every
 * registered module and sorts the list.
 */
#include "engine/registry.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace lanqi {

namespace {
QHash<QString, ModuleFactory> &factories()
{
    // A function-local static exists before first use, so registrations made from other units'
    // static initializers find the table whatever their order.
    static QHash<QString, ModuleFactory> table;
    return table;
}

QHash<QString, std::shared_ptr<Module>> &built()
{
    static QHash<QString, std::shared_ptr<Module>> table;
    return table;
}
} // namespace

bool registerModule(const char *id, ModuleFactory factory)
{
    // A second registration under the same id replaces the earlier factory; the true lets the
    // macro initialise a static bool with this call.
    factories().insert(QString::fromLatin1(id), factory);
    return true;
}

const Module *findModule(const QString &id)
{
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
    for (auto it = factories().cbegin(); it != factories().cend(); ++it)
        list.append(findModule(it.key()));
    std::sort(list.begin(), list.end(), [](const Module *a, const Module *b) {
        const Placement &p = a->placement, &q = b->placement;
        // The id breaks ties between modules at the same place, so the order does not depend on
        // hash order.
        return std::tie(p.mainTab, p.innerIndex, a->id) < std::tie(q.mainTab, q.innerIndex, b->id);
    });
    return list;
}

} // namespace lanqi
