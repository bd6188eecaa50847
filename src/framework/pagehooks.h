#pragma once
// What a module's page does beyond its descriptor, kept beside the module on
// the widget side: a setup that adds or arranges widgets once the page is
// built, and the actions of its own buttons. Registered by module id, so the
// widget-free descriptor names no widget and the command line never sees them.
#include <QHash>
#include <QString>
#include <functional>

namespace lanqi {

class ModulePage;

struct PageHooks {
    // Runs once after the page is built and bound to its form.
    std::function<void(ModulePage &)> setup;
    // Runs after the page took back a draft of an earlier run (the DIY page
    // loads the package the draft names).
    std::function<void(ModulePage &)> restored;
    // The action of each Custom button, by its index in the button array.
    QHash<int, std::function<void(ModulePage &)>> buttons;
};

using PageHooksFactory = PageHooks (*)();
bool registerPageHooks(const char *moduleId, PageHooksFactory factory);
// The hooks of a module, or null when it has none.
const PageHooks *pageHooks(const QString &moduleId);

} // namespace lanqi

#define LANQI_REGISTER_PAGE_HOOKS(id, factory)                                                                         \
    static const bool lanqi_page_hooks_##factory = ::lanqi::registerPageHooks(id, &factory)
