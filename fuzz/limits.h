#pragma once
// The table limits, checked on whatever a reader gives back.
#include "core/tablefile.h"
#include "property.h"

inline void requireWithinLimits(const lanqi::TableFile &table)
{
    using lanqi::TableLimits;
    FUZZ_REQUIRE(table.ok() || table.records.isEmpty());
    FUZZ_REQUIRE(table.records.size() <= TableLimits::Rows);
    for (const QStringList &record : table.records) {
        FUZZ_REQUIRE(record.size() <= TableLimits::Columns);
        for (const QString &cell : record)
            FUZZ_REQUIRE(cell.size() <= TableLimits::CellChars);
    }
    // A message quotes at most 40 characters of a value, so it stays short
    // whatever the file holds.
    FUZZ_REQUIRE(table.error.size() < 600);
}
