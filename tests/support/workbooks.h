/*
 * Builds small zip archives and .xlsx workbooks in memory for tests. zipped packs name/bytes pairs
 * into a libzip buffer source and reads the finished archive back out. xmlPart puts the XML
 * declaration in front of a part. xlsxWorkbook assembles the workbook, its relationships and two
 * sheets, adds shared strings and styles when given, and hands every part to zipped.
 */
#pragma once
// Small workbooks made by the tests themselves: a zip written with libzip,
// and an .xlsx around a sheet's XML with its shared strings and styles.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <zip.h>

namespace lanqi::test {

// The parts packed into a zip, deflated.
inline QByteArray zipped(const QList<std::pair<QString, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Without this extra reference, zip_close would free the buffer source, and the written
    // archive could not be read back below.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts from an empty buffer rather than reading an existing archive.
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : parts) {
        // With freep 0, libzip reads bytes in place when zip_close runs, so parts must outlive
        // that call. It does here, because it is a caller's reference.
        zip_source_t *s = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // Only now is the archive compressed and written into the buffer source.
    zip_close(zip);
    QByteArray out;
    zip_stat_t st;
    // If stat or open fails, the result is an empty QByteArray.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

inline QByteArray xmlPart(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + body;
}

// A workbook whose first sheet is "xl/worksheets/<sheetFile>" (so a reader
// must follow the workbook's relationships to find it), with a second sheet
// that must not be read. rows is the inside of <sheetData>.
inline QByteArray xlsxWorkbook(const QByteArray &rows, const QByteArray &sharedStrings = {},
                               const QByteArray &styles = {}, const QByteArray &sheetFile = "商品.xml")
{
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The wanted sheet comes first in <sheets> but has sheetId 3 and rId7, while the other has
    // sheetId 1 and rId1. A reader that sorts by either id picks the wrong sheet.
    QList<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"),
         xmlPart("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")},
        {QStringLiteral("xl/workbook.xml"),
         xmlPart(
             "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel
             + "\"><sheets>"
               "<sheet name=\"商品\" sheetId=\"3\" r:id=\"rId7\"/><sheet name=\"别的\" sheetId=\"1\" r:id=\"rId1\"/>"
               "</sheets></workbook>")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         xmlPart("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\""
                 + rel
                 + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId7\" Type=\""
                 + rel + "/worksheet\" Target=\"worksheets/" + sheetFile
                 + "\"/>"
                   "<Relationship Id=\"rId8\" Type=\""
                 + rel
                 + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                   "<Relationship Id=\"rId9\" Type=\""
                 + rel
                 + "/styles\" Target=\"styles.xml\"/>"
                   "</Relationships>")},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         xmlPart("<worksheet xmlns=\"" + ns
                 + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>不是这张"
                   "</t></is></c></row></sheetData></worksheet>")},
        {QStringLiteral("xl/worksheets/") + QString::fromUtf8(sheetFile),
         xmlPart("<worksheet xmlns=\"" + ns + "\"><sheetData>" + rows + "</sheetData></worksheet>")},
    };
    // The check is isNull, not isEmpty: the default {} leaves the part out, while "" adds an empty
    // one. The relationships list both parts either way.
    if (!sharedStrings.isNull())
        parts.append(
            {QStringLiteral("xl/sharedStrings.xml"), xmlPart("<sst xmlns=\"" + ns + "\">" + sharedStrings + "</sst>")});
    if (!styles.isNull())
        parts.append(
            {QStringLiteral("xl/styles.xml"), xmlPart("<styleSheet xmlns=\"" + ns + "\">" + styles + "</styleSheet>")});
    return zipped(parts);
}

} // namespace lanqi::test
