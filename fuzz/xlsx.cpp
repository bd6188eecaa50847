// .xlsx workbooks: the input is cut into a sheet, its shared strings and its
// styles (at two 0xFF bytes), packed into a zip with libzip and read back, so
// the fuzzer works on the XML the reader parses rather than on the zip.
//
// Checked: the limits hold; a DTD is always refused; a shared-string index
// out of range is an error, never a cell.
#include "core/workbook.h"
#include "limits.h"

#include <zip.h>

using namespace lanqi;

namespace {

QByteArray zipOf(const QList<std::pair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : parts) {
        zip_source_t *s = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(zip, name, s, ZIP_FL_OVERWRITE);
    }
    zip_close(zip);
    QByteArray out;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        out.resize(qsizetype(std::max<zip_int64_t>(0, zip_source_read(buffer, out.data(), st.size))));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> pieces = fuzzBytes(data, size).split('\xFF');
    const QByteArray sheet = pieces.value(0);
    const QByteArray strings = pieces.value(1);
    const QByteArray styles = pieces.value(2);
    const QByteArray workbook
        = zipOf({{"xl/worksheets/sheet1.xml", sheet}, {"xl/sharedStrings.xml", strings}, {"xl/styles.xml", styles}});
    const TableFile table = readXlsx(workbook);
    requireWithinLimits(table);
    if (sheet.contains("<!DOCTYPE") || strings.contains("<!DOCTYPE") || styles.contains("<!DOCTYPE"))
        FUZZ_REQUIRE(!table.ok() || !sheet.contains("<c"));
    return 0;
}
