#pragma once
// --set FIELD=VALUE: single fields set on the command line, after any data
// file, as typing into the box would set them.
#include "engine/formmodel.h"

namespace lanqi::cli {

// Sets each "FIELD=VALUE" in turn. FIELD is a box's objectName (a field's, its
// #RRGGBB box's, its list's or check box's, its option buttons' array) or the
// field's caption without the colon; a field without a caption is also named
// by the frame around it. A choice takes one of its captions as well as a
// value (a check box's caption: checked). Returns 0, or the exit
// code with *error: 2 for a FIELD that names no box or several, 1 for a value
// the box does not accept.
int setFields(FormModel &form, const QStringList &assignments, QString *error);

// A data file read into the form as "导入" reads it (none: nothing to do). 0,
// or the exit code after its message: 1 refused, 2 missing or unreadable.
int loadDataFile(FormModel &form, const QString &file);

// Says on standard error what the form told (each with the box it is about);
// 1 when a box refused the text it was given, as the window would have
// replaced it, else 0.
int tellNotices(const Module &module, const QList<Notice> &notices);

// The form a command works on: a data file, then a module package, then the
// --set assignments, each box set as typing would set it; what the form told
// is said, and a refused text stops the command. 0, or the exit code after
// its message.
int fillForm(FormModel &form, const QString &dataFile, const QString &package, const QStringList &sets);

} // namespace lanqi::cli
