#pragma once
// The generator scheme shared by every module, free of widgets so that the
// program and the command line run the very same code.
#include "framework/module.h"

#include <optional>

namespace lanqi {

QString templateText(const Module &module);
QString resourceText(const QString &name); // a file of the templates resource

// The preview page skeleton, with the configured asset host.
QString previewSkeleton();
inline constexpr const char16_t *SkeletonMarker = u"你好";

// The module's defaults, colour #RRGGBB boxes included.
Values defaultValues(const Module &module);

// Sets a box's text as typing would: a decimal colour box brings its #RRGGBB
// box along when the text is a usable colour number.
void setValue(const Module &module, Values &values, const QString &name, const QString &text);

Outcome substituteText(const Module &module, const Values &values, const QString &text);
// What a substitution gives whose text passed the size cap: no text, and a
// message that says so.
Outcome codeTooLarge();
bool isCodeTooLarge(const Outcome &outcome);
Outcome generateCode(const Module &module, const Values &values);
Outcome previewPage(const Module &module, const Values &values);
// The preview page around finished code (the marker replaced by it).
QString pageWithCode(const QString &code);

QStringList exportLines(const Module &module, const Values &values);
// Reads the lines of a data file into the values; false (and nothing changed)
// unless the line count is the module's own.
bool importLines(const Module &module, Values &values, const QStringList &lines);

enum class ImportStatus { Ok, Unreadable, Refused };
ImportStatus importFile(const Module &module, Values &values, const QString &path);

} // namespace lanqi
