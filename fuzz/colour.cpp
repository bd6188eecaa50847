// Colour numbers, #RRGGBB text and CHex.
#include "core/colour.h"
#include "property.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 4) {
        qint32 n;
        std::memcpy(&n, data, sizeof n);
        const QString hex = lanqi::colourToHex(n);
        if (n >= 0 && n <= 0xFFFFFF)
            FUZZ_REQUIRE(hex == QString::asprintf("#%02X%02X%02X", n & 255, (n >> 8) & 255, (n >> 16) & 255));
        data += 4;
        size -= 4;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto value = lanqi::CHex(text))
        FUZZ_REQUIRE(std::isfinite(*value) && *value >= 0);

    // A number the decimal box can use comes back from its #RRGGBB text, one
    // component at a time, as the code debugger reads it.
    if (const auto n = lanqi::colourNumberFromText(text)) {
        FUZZ_REQUIRE(*n >= 0 && *n <= 0xFFFFFF);
        const QString hex = lanqi::colourToHex(*n);
        FUZZ_REQUIRE(hex.size() == 7);
        FUZZ_REQUIRE(lanqi::CHex(hex.mid(1, 2)) == (*n & 255));
        FUZZ_REQUIRE(lanqi::CHex(hex.mid(3, 2)) == ((*n >> 8) & 255));
        FUZZ_REQUIRE(lanqi::CHex(hex.mid(5, 2)) == ((*n >> 16) & 255));
    }
    return 0;
}
