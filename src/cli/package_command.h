#pragma once
#include "engine/module.h"

#include <QStringList>

namespace lanqi::cli {

// pack TEMPLATE -o PACKAGE and unpack PACKAGE -o TEMPLATE; positional[0] is
// the command. The key and marker word come from the settings.
int runPackageCommand(const QStringList &positional, const QString &output);

// generate and preview with --package PKG: the DIY page's template comes from a
// package, read into the values as "模块选择" loads it. 0, or an exit code after
// its message (the DIY page without a package, a package for another module,
// a package refused).
int applyPackageOption(const Module &module, const QString &package, Values &values);

} // namespace lanqi::cli
