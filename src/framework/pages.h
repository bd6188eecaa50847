#pragma once
// Pages of the main window that are not generators (the code debugger, the
// home page): ordinary widget classes, registered with where they go, so the
// catalogue builds them like the module pages and lists neither.
#include "engine/module.h"

#include <functional>

class QWidget;

namespace lanqi {

struct PageEntry {
    QString id;
    QString caption;
    Placement placement;
    std::function<QWidget *()> create;
};

bool registerPage(const PageEntry &entry);
QList<PageEntry> registeredPages();

} // namespace lanqi
