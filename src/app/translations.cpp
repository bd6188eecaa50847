/*
 * Loads Qt's own Simplified Chinese strings from Qt's translations folder, at most once per
 * process.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lanqi {

bool installChineseTranslations()
{
    static QTranslator *qtbase = nullptr;
    // A later call returns true at once. After a failed load the pointer stays null, so the next
    // call tries again.
    if (qtbase)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtbase = translator;
    return true;
}

} // namespace lanqi
