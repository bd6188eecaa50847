#pragma once
// The pages the start-up writes for the embedded browsers of the home tab, the
// navigation CSS page and the customer-service page.
#include <QString>

namespace lanqi {

QString newsPanelPage();
QString navigationStartPage();
QString serviceStartPage();

} // namespace lanqi
