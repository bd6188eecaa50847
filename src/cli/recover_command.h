#pragma once
#include <QStringList>

namespace lanqi::cli {

// recover ID CODEFILE -o DATAFILE [--package PKG]
int runRecover(const QStringList &positional, const QString &output, const QString &package);

} // namespace lanqi::cli
