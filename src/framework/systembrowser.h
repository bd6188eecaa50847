#pragma once
// Opening web addresses in the user's own browser. A machine may have no
// browser the system can start (a fresh desktop, a locked-down office PC);
// the user then hears so through the dialog seam and may take the addresses
// to the clipboard, instead of a click that does nothing visible.
#include <QList>
#include <QUrl>

namespace lanqi {

// Opens each address in turn; those that could not be opened are named in
// one question that offers to copy them. True when every one was opened.
bool openInSystemBrowser(const QList<QUrl> &urls);
inline bool openInSystemBrowser(const QUrl &url) { return openInSystemBrowser(QList<QUrl>{url}); }

} // namespace lanqi
