#pragma once
#include <QStringList>

namespace lanqi::cli {

// pack TEMPLATE -o PACKAGE and unpack PACKAGE -o TEMPLATE; positional[0] is
// the command. The key and marker word come from the settings.
int runPackageCommand(const QStringList &positional, const QString &output);

} // namespace lanqi::cli
