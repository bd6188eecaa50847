// The two-marker cutter of item pages (picture, price, title).
//
// Input: UTF-8 parts separated by NUL bytes: the page, then start and end
// marker of the picture, the price and the title.
#include "core/itempage.h"
#include "property.h"

#include <string>

namespace {

using namespace lanqi;

// The rule over plain strings: after the first start marker, up to the next
// one, before the first end marker.
std::optional<QString> referenceCut(const QString &pageText, const MarkerPair &m)
{
    const std::u16string page = pageText.toStdU16String();
    const std::u16string start = m.start.toStdU16String();
    const std::u16string end = m.end.toStdU16String();
    if (start.empty())
        return std::nullopt;
    const size_t first = page.find(start);
    if (first == std::u16string::npos)
        return std::nullopt;
    std::u16string piece = page.substr(first + start.size());
    piece = piece.substr(0, piece.find(start));
    if (!end.empty())
        piece = piece.substr(0, piece.find(end));
    return QString::fromStdU16String(piece);
}

void check(const QString &page, const MarkerPair &m, const std::optional<QString> &cut)
{
    FUZZ_REQUIRE(cut == referenceCut(page, m));
    if (!cut)
        return;
    FUZZ_REQUIRE(page.contains(*cut));
    // A cut never runs on into the next field's start or its own end.
    FUZZ_REQUIRE(!cut->contains(m.start));
    FUZZ_REQUIRE(m.end.isEmpty() || !cut->contains(m.end));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzBytes(data, size).split('\0');
    auto part = [&](qsizetype i) { return QString::fromUtf8(parts.value(i)); };
    const QString page = part(0);
    const ItemMarkers markers{{part(1), part(2)}, {part(3), part(4)}, {part(5), part(6)}};

    const ItemFields fields = cutItemPage(page, markers);
    check(page, markers.picture, fields.picture);
    check(page, markers.price, fields.price);
    check(page, markers.title, fields.title);
    return 0;
}
