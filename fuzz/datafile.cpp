// Data files: the line counter and the import must agree on every input, and
// lines written back are read back unchanged.
#include "core/datafile.h"
#include "property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QStringList lines = lanqi::dataFileLines(bytes);
    FUZZ_REQUIRE(lanqi::CountLines(bytes) == lines.size());
    FUZZ_REQUIRE(lanqi::dataFileLines(lanqi::dataFileBytes(lines)) == lines);
    return 0;
}
