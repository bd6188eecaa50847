// Comma-separated product tables.
//
// Input: UTF-8 text. Checked against a reader written as a state machine, one
// character at a time, and by writing the records back out and reading them
// again.
#include "core/csv.h"
#include "property.h"

namespace {

using namespace lanqi;

struct Reference {
    QList<QStringList> records;
    bool open = false;  // a quoted field reached the end
    int openedLine = 0; // where it began
    int openRecord = 0; // which record it was in, from 1
};

Reference referenceCsv(const QString &text)
{
    enum State { FieldStart, Quoted, QuoteInQuoted, Plain, AfterCr } state = FieldStart;
    Reference ref;
    QStringList record;
    QString field;
    bool started = false; // anything since the last record ended
    int line = 1;
    int quotedFrom = 0;
    auto endField = [&] {
        record.append(field);
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        ref.records.append(record);
        record.clear();
        started = false;
    };
    for (const QChar c : text) {
        if (state == AfterCr) {
            state = FieldStart;
            if (c == u'\n')
                continue; // the LF of a CR LF
        }
        if (state == QuoteInQuoted) {
            if (c == u'"') {
                field += c;
                state = Quoted;
                continue;
            }
            state = Plain;
        }
        started = true;
        switch (state) {
        case Quoted:
            if (c == u'"') {
                state = QuoteInQuoted;
            } else {
                field += c;
                if (c == u'\n' || c == u'\r')
                    ++line; // a CR before an LF counts with the LF below
            }
            if (c == u'\n' && field.size() >= 2 && field.at(field.size() - 2) == u'\r')
                --line;
            break;
        case FieldStart:
            if (c == u'"') {
                state = Quoted;
                quotedFrom = line;
                break;
            }
            [[fallthrough]];
        case Plain:
            if (c == u',') {
                endField();
                state = FieldStart;
            } else if (c == u'\n') {
                endRecord();
                ++line;
                state = FieldStart;
            } else if (c == u'\r') {
                endRecord();
                ++line;
                state = AfterCr;
            } else {
                field += c;
                state = Plain;
            }
            break;
        case QuoteInQuoted:
        case AfterCr: break;
        }
    }
    if (state == Quoted) {
        ref.open = true;
        ref.openedLine = quotedFrom;
        ref.openRecord = int(ref.records.size()) + 1;
        ref.records.clear();
        return ref;
    }
    if (started)
        endRecord();
    while (!ref.records.isEmpty() && ref.records.last() == QStringList{QString()})
        ref.records.removeLast();
    return ref;
}

// Every field quoted, every record ended by CR LF.
QString written(const QList<QStringList> &records)
{
    QString out;
    for (const QStringList &record : records) {
        QStringList fields;
        for (QString f : record)
            fields << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const CsvTable table = parseCsv(text);
    const Reference ref = referenceCsv(text);
    FUZZ_REQUIRE(table.ok() == !ref.open);
    FUZZ_REQUIRE(table.records == ref.records);
    if (!table.ok()) {
        FUZZ_REQUIRE(table.errorRecord == ref.openRecord);
        FUZZ_REQUIRE(table.error.contains(QStringLiteral("第 %1 行").arg(ref.openedLine)));
        return 0;
    }
    for (const QStringList &record : table.records)
        FUZZ_REQUIRE(!record.isEmpty());
    const CsvTable again = parseCsv(written(table.records));
    FUZZ_REQUIRE(again.ok() && again.records == table.records);
    return 0;
}
