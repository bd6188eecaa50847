#pragma once
#include <QString>

namespace lanqi {

// Chinese numerals 一 … 二十 as the placeholders write them.
QString chineseNumeral(int n);

} // namespace lanqi
