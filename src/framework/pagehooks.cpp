/*
 * Stores each factory by module id as the registration macro runs at static initialisation; the
 * first lookup of an id calls its factory once, and later lookups return those same hooks.
 */
#include "framework/pagehooks.h"

#include <memory>

namespace lanqi {

namespace {

struct Registered {
    QHash<QString, PageHooksFactory> factories;
    QHash<QString, std::shared_ptr<PageHooks>> made; // kept in place: callers hold pointers
};

Registered &registered()
{
    // Built on first use, so registrations from any file's static initialisers find it ready.
    static Registered r;
    return r;
}

} // namespace

bool registerPageHooks(const char *moduleId, PageHooksFactory factory)
{
    registered().factories.insert(QString::fromUtf8(moduleId), factory);
    return true;
}

const PageHooks *pageHooks(const QString &moduleId)
{
    Registered &r = registered();
    if (auto made = r.made.constFind(moduleId); made != r.made.cend())
        return made->get();
    const PageHooksFactory factory = r.factories.value(moduleId);
    if (!factory)
        return nullptr;
    auto hooks = std::make_shared<PageHooks>(factory());
    r.made.insert(moduleId, hooks);
    return hooks.get();
}

} // namespace lanqi
