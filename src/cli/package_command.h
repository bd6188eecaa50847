#pragma once
#include "engine/formmodel.h"

#include <QStringList>

namespace lanqi::cli {

// pack TEMPLATE -o PACKAGE and unpack PACKAGE -o TEMPLATE; positional[0] is
// the command. The key and marker word come from the settings.
int runPackageCommand(const QStringList &positional, const QString &output);

// --package PKG, for a module whose template comes from a module package: the
// package is read into the form as the page loads it. 0, or an exit code after
// its message (such a module without a package, a package for a module that
// takes none, a package refused).
int applyPackageOption(FormModel &form, const QString &package);

} // namespace lanqi::cli
