#pragma once
// A module's form as plain texts, for tests that check a module's tables
// rather than the model itself: each helper runs the texts through a form
// model as the program would.
#include "engine/engine.h"

namespace lanqi::test {

// Puts the texts into the form as they stand, without reactions.
void holdTexts(FormModel &form, const Values &values);
// The texts after typing text into box name of a form that held values.
void typeIn(const Module &module, Values &values, const QString &name, const QString &text);
// The texts after "导入" of the file into a form that held values.
ImportStatus importInto(const Module &module, Values &values, const QString &path);
bool importInto(const Module &module, Values &values, const QStringList &lines);

} // namespace lanqi::test
