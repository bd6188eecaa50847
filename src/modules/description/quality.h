#pragma once
// The picture quality both description pages offer: one value of the render
// service, which every save uses.
#include <QStringList>

namespace lanqi {

class ModulePage;

QStringList qualityItems(); // "100" down to "50"

enum class QualityList {
    Shown, // sets the quality and shows it when the other list sets it
    Sets,  // only sets it
};
void bindPictureQuality(ModulePage &page, const QString &list, QualityList kind);

} // namespace lanqi
