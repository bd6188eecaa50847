#pragma once

namespace lanqi {

// Qt's own Chinese translations, so that every standard dialog (message box
// buttons, file and colour dialogs) speaks Chinese like the rest of the
// program. False when they are not installed; the dialogs stay in English.
bool installChineseTranslations();

} // namespace lanqi
