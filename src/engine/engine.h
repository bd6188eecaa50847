#pragma once
// The generator scheme shared by every module, free of widgets so that the
// program and the command line run the very same code.
#include "engine/formmodel.h"
#include "engine/module.h"

#include <functional>
#include <optional>

namespace lanqi {

QString resourceText(const QString &name); // a file of the templates resource
// The module's template: its resource, or the text of its template box when
// the template is set while the program runs.
QString templateText(const Module &module, const Values &values);
// The module's built-in template.
QString templateText(const Module &module);

// The preview page skeleton, with the configured asset host.
QString previewSkeleton();
inline constexpr const char16_t *SkeletonMarker = u"你好";

// What the second box of a colour pair holds for a colour number.
QString colourBoxText(const Field &colour, qint32 number);

// The first requirement the values do not meet, as an outcome that stopped.
std::optional<Outcome> unmetRequirement(const Module &module, const Values &values);

Outcome substituteText(const Module &module, const Values &values, const QString &text, Mode mode = Mode::Generate);
// What a substitution gives whose text passed the size cap: no text, and a
// message that says so.
Outcome codeTooLarge();
bool isCodeTooLarge(const Outcome &outcome);
Outcome generateCode(const Module &module, const Values &values);
Outcome previewPage(const Module &module, const Values &values);
// The preview page around finished code (the marker replaced by it).
QString pageWithCode(const QString &code);
// The texts a module cuts out of its generated code, by box.
Values extractedValues(const Module &module, const QString &code);

QStringList exportLines(const Module &module, const Values &values);
// The boxes of the data file whose text holds a line break: a file with one
// would be refused on import, as each line holds one box.
QStringList boxesWithLineBreaks(const Module &module, const Values &values);
// The same text with every line break joined into a blank.
QString joinLineBreaks(QString text);
// A caption without the colon after it: "图片一:" is "图片一".
QString bareLabel(QString label);
// What a box is called in messages: its caption without the colon, or its name.
QString boxCaption(const Module &module, const QString &name);
// Whether every box takes its line of a data file (Field::accepts).
bool linesAccepted(const Module &module, const QStringList &lines);
// Reads the lines of a data file into the form, each box set as typing would
// set it (the boxes emptied on import first); false (and nothing changed)
// unless the line count is the module's own and every box accepts its line.
bool importLines(FormModel &form, const QStringList &lines);

enum class ImportStatus { Ok, Unreadable, Refused };
// Asked when a data file of the module's line count looks like UTF-8 (an
// editor saved it so): true reads it as UTF-8, false as GB18030, the format's
// own encoding. Without it the file is read as GB18030.
using ReadAsUtf8 = std::function<bool()>;
inline constexpr const char16_t *ReadAsUtf8Question = u"这个文件是 UTF-8 编码的，按 UTF-8 读取吗？";
ImportStatus importFile(FormModel &form, const QString &path, const ReadAsUtf8 &readAsUtf8 = {});
// The lines of a data file as read; Ok only when the line count is the
// module's own and every box accepts its line.
ImportStatus readImportLines(const Module &module, const QString &path, QStringList &lines,
                             const ReadAsUtf8 &readAsUtf8 = {});

// A module package's header lines and template put into the form, from a
// clean start: the header boxes are emptied first, so every rule they drive
// runs from the hidden and disabled state.
void applyPackageTexts(FormModel &form, const QStringList &header, const QString &templateText);

// The scheme's buttons in the given order, indices from 0.
QList<Button> standardButtons(const QList<ActionSlot> &slots);

} // namespace lanqi
