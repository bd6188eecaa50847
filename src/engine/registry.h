#pragma once
// The one registry of modules, shared by the program, the command line and the
// tests. Each module unit registers its descriptor with LANQI_REGISTER_MODULE;
// nothing else lists the modules.
#include "engine/module.h"

#include <QList>

namespace lanqi {

using ModuleFactory = Module (*)();

bool registerModule(const char *id, ModuleFactory factory);

// Every registered module, in catalogue order (main tab, then place on it).
QList<const Module *> allModules();
const Module *findModule(const QString &id);

} // namespace lanqi

#define LANQI_REGISTER_MODULE(id, factory)                                                                             \
    static const bool lanqi_registered_##factory = ::lanqi::registerModule(id, &factory)
