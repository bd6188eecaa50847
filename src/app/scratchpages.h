#pragma once
// The news panel page the start-up writes for the home tab's browser.
#include <QString>

namespace lanqi {

QString newsPanelPage();

} // namespace lanqi
