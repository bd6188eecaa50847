#pragma once
// Why a browser could not open a page, in words a seller understands; the
// browser's own words are English and name its error codes.
#include <QString>

class QWebEngineLoadingInfo;

namespace lanqi {

QString loadFailureReason(const QWebEngineLoadingInfo &info);

// A page the program shows in place of the browser's own error page: the
// page could not be opened, its address and why.
QString loadFailurePage(const QWebEngineLoadingInfo &info);

} // namespace lanqi
