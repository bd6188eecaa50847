/*
 * Applies the two-marker rule to each of the three fields on its own, so a missing start marker
 * for one field leaves the other two unaffected.
 */
#include "core/itempage.h"

namespace lanqi {

std::optional<QString> cutBetween(const QString &page, const MarkerPair &markers)
{
    if (markers.start.isEmpty())
        return std::nullopt;
    const qsizetype first = page.indexOf(markers.start);
    if (first < 0)
        return std::nullopt;
    const qsizetype from = first + markers.start.size();
    const qsizetype second = page.indexOf(markers.start, from);
    // With the page "<p>9.5<p>" and the start marker "<p>", from is 3 and second is 6, so the
    // piece is "9.5".
    QString piece = page.mid(from, second < 0 ? -1 : second - from);
    if (!markers.end.isEmpty()) {
        const qsizetype end = piece.indexOf(markers.end);
        if (end >= 0)
            piece.truncate(end);
    }
    return piece;
}

ItemFields cutItemPage(const QString &page, const ItemMarkers &markers)
{
    return {cutBetween(page, markers.picture), cutBetween(page, markers.price), cutBetween(page, markers.title)};
}

} // namespace lanqi
