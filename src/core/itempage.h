#pragma once
// Cutting the main picture, price and title out of an item page. The page is
// never parsed: each field sits between two fixed texts of the page's markup,
// and the texts live in the settings so they can follow the page.
#include <QString>
#include <optional>

namespace lanqi {

struct MarkerPair {
    QString start;
    QString end;
};

struct ItemMarkers {
    MarkerPair picture;
    MarkerPair price;
    MarkerPair title;
};

// A field the page gave; a field whose start marker is missing stays empty, and
// its box keeps what it held.
struct ItemFields {
    std::optional<QString> picture;
    std::optional<QString> price;
    std::optional<QString> title;
};

// The two-marker rule: nullopt when the start marker does not occur. Otherwise
// the text after its first occurrence, up to its second occurrence (or the end
// of the page), cut before the first end marker in it (all of it when there is
// none). Exact and case-sensitive; an empty start marker finds nothing.
std::optional<QString> cutBetween(const QString &page, const MarkerPair &markers);

ItemFields cutItemPage(const QString &page, const ItemMarkers &markers);

} // namespace lanqi
