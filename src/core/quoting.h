#pragma once
// Quoting a value in a message: a cell, a column name, a line of code. The
// value may be anything a file held, so it is cut to a length a message box
// and a terminal can show, and characters that would not show are made
// visible.
#include <QString>

namespace lanqi {

inline constexpr int QuotedChars = 40;

// “value”, at most QuotedChars characters of it followed by “…” when it is
// longer; NUL shows as ␀, line breaks as ↵, other control characters as ·.
QString quoteValue(const QString &value);

} // namespace lanqi
