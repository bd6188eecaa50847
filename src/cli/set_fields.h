#pragma once
// --set FIELD=VALUE: single fields set on the command line, after any data
// file, as typing into the box would set them.
#include "engine/module.h"

namespace lanqi::cli {

// Sets each "FIELD=VALUE" in turn. FIELD is a box's objectName (a field's, its
// #RRGGBB box's, its list's or check box's, its option buttons' array) or the
// field's caption without the colon; a field without a caption is also named
// by the frame around it. A choice takes one of its captions as well as a
// value (a check box's caption: checked). Returns 0, or the exit
// code with *error: 2 for a FIELD that names no box or several, 1 for a value
// the box does not accept.
int setFields(const Module &module, Values &values, const QStringList &assignments, QString *error);

} // namespace lanqi::cli
