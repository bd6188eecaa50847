#pragma once
// The folder that holds every file the program writes for itself: scratch
// pages, the preview file and temporary pictures.
#include <QString>

namespace lanqi {

class WorkFolder {
public:
    // --work-dir DIR; an empty text returns to the platform default.
    static void setOverride(const QString &dir);
    static QString path();
    static QString file(const QString &name);
    // Creates the folder if needed and checks that it can be written. On
    // Windows "C:\Program Files\VELMORAX" falls back to the per-user folder.
    // Returns false, with the folder it tried in *tried, if none can be written.
    static bool ensure(QString *tried = nullptr);

    static QString platformDefault();
    static QString platformFallback();
};

} // namespace lanqi
