#include "modules/description/quality.h"

#include "framework/modulepage.h"
#include "framework/renderservice.h"

#include <QComboBox>

namespace lanqi {

QStringList qualityItems()
{
    return {QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
            QStringLiteral("70"),  QStringLiteral("60"), QStringLiteral("50")};
}

void bindPictureQuality(ModulePage &page, const QString &list, QualityList kind)
{
    auto *combo = qobject_cast<QComboBox *>(page.box(list));
    if (!combo)
        return;
    // The lists offer only whole numbers; a text read from a data file that is
    // none leaves the quality as it was.
    auto set = [](const QString &text) {
        bool ok = false;
        const int quality = text.toInt(&ok);
        if (ok)
            renderService().setQuality(quality);
    };
    QObject::connect(combo, &QComboBox::currentTextChanged, &page, set);
    if (kind == QualityList::Shown) {
        combo->setCurrentText(QString::number(renderService().quality()));
        renderService().onQualityChanged(combo,
                                         [combo](int quality) { combo->setCurrentText(QString::number(quality)); });
    }
}

} // namespace lanqi
