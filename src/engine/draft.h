#pragma once
// A module's draft: the data file's lines of the form, and after them the
// boxes the data file leaves out that the user fills (描述一's heading) or
// that the module names (the DIY page's package). Made from a form model and
// put back into one box by box as an import does, so the window, the command
// line and the tests read drafts alike.
#include "core/draftfile.h"
#include "engine/formmodel.h"

namespace lanqi {

// The boxes a draft keeps after the data file's lines, in their order.
QStringList draftExtraBoxes(const Module &module);
// The layout a draft of the module is read with: the number of its lines and
// a fingerprint of the boxes it holds, so a draft of another layout of the
// module (an older program's) is never read into the wrong boxes.
QString draftVersion(const Module &module);

DraftFile makeDraft(const FormModel &form);
// The draft's texts in the form: the lines as an import reads them, then the
// other boxes, each set as typing would. False when the draft is not of this
// module's layout or a box refuses its line; the form may then be half set,
// so callers apply a draft to a copy.
bool applyDraft(FormModel &form, const DraftFile &draft);

} // namespace lanqi
