#pragma once
// The select pages' thumbnails: each module's preview of its defaults, drawn
// small by the renderer once per program version and kept in the user's cache
// folder, so a seller chooses a module by its look.
#include <QString>

class QLabel;

namespace lanqi {

// Puts the module's picture on the label, at the size of the picture the label
// shows now: when the label is first shown if the picture is kept from
// before, otherwise once the renderer has drawn it. Until then, and for a
// module that is not built, the label keeps what it shows.
void showModuleThumbnail(QLabel *label, const QString &moduleId);

// The name the module's picture is kept under: the module, the program's
// version and a digest of the page, so a changed template or sample gets a
// new picture.
QString moduleThumbnailKey(const QString &moduleId);

} // namespace lanqi
