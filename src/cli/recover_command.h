#pragma once
#include <QStringList>

namespace lanqi::cli {

// recover ID CODEFILE -o DATAFILE
int runRecover(const QStringList &positional, const QString &output);

} // namespace lanqi::cli
