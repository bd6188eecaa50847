#pragma once
// The one registry of modules, shared by the program, the command line and the
// tests. Each module unit registers its descriptor with LANQI_REGISTER_MODULE.
#include "framework/module.h"

#include <QList>

namespace lanqi {

using ModuleFactory = Module (*)();

bool registerModule(const char *id, ModuleFactory factory);

// Every module built so far, in catalogue order.
QList<const Module *> allModules();
const Module *findModule(const QString &id);

// All module ids in catalogue order, built or not.
QStringList catalogueIds();

} // namespace lanqi

#define LANQI_REGISTER_MODULE(id, factory) \
    static const bool lanqi_registered_##factory = ::lanqi::registerModule(id, &factory)
