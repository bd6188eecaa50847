// Product tables from bytes: text in any encoding and separator, the seller
// assistant's export, and .xlsx when the bytes start as a zip.
//
// Checked: every reading keeps to the table limits, an error leaves no
// records and says why in a message of bounded length, no cell of a table
// that was read holds a NUL, and a text table's records are those of the CSV
// reader over the decoded text with the detected separator.
#include "core/csv.h"
#include "limits.h"

using namespace lanqi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const TableFile table = readTableBytes(bytes);
    requireWithinLimits(table);
    if (!table.ok())
        return 0;
    for (const QStringList &record : table.records)
        for (const QString &cell : record)
            FUZZ_REQUIRE(!cell.contains(QChar(0)));
    if (table.format == TableFormat::Text) {
        const QString text = decodeTableText(bytes);
        CsvOptions options;
        options.separator = detectSeparator(text);
        FUZZ_REQUIRE(parseCsv(text, options).records == table.records);
    }
    if (table.format == TableFormat::SellerAssistant)
        FUZZ_REQUIRE(table.namesLine == 3);
    return 0;
}
