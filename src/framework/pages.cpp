/*
 * Keeps one program-wide list of page entries in the order they were registered; nothing is
 * checked or refused.
 */
#include "framework/pages.h"

namespace lanqi {

namespace {
QList<PageEntry> &table()
{
    static QList<PageEntry> entries;
    return entries;
}
} // namespace

bool registerPage(const PageEntry &entry)
{
    table().append(entry);
    return true;
}

QList<PageEntry> registeredPages() { return table(); }

} // namespace lanqi
