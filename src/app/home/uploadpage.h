#pragma once
// The picture upload tool: a local page that opens the upload service's page
// in a fixed dialog, and the script it runs. Both are written to the work
// folder when the tool opens; the page goes again with the scratch clean-up,
// the script stays and is rewritten at every use.
#include <QString>

namespace lanqi {

inline constexpr const char16_t *UploadPageFile = u"shanctup.htm";
inline constexpr const char16_t *UploadScriptFile = u"freepUpload.js";

QString uploadScript();
// The page, with the service address and account from the settings.
QString uploadPage();

// Writes both files; false when either cannot be written. Returns the page's path in *pagePath.
bool writeUploadFiles(QString *pagePath);

} // namespace lanqi
