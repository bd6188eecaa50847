#pragma once
#include <QString>
#include <QStringList>

namespace lanqi::cli {

// smart-fill URL, check-update [NEWS-URL]: the commands that go on the network.
bool isNetCommand(const QString &command);
// Runs one under the application object the caller made.
int runNetCommand(const QStringList &positional);

} // namespace lanqi::cli
