#pragma once
// Running a substitution backwards: the template with its placeholders becomes
// a pattern of literal pieces and field slots, and code is matched against it
// to find the text that stood in each slot.
//
// The pattern comes from the substitution itself, run with a unique character
// in place of each field's text, so the order of the steps, placeholders
// found inside longer ones, quoted placeholders, fixed texts and repeated
// placeholders shape it exactly as they shape the generated code.
//
// Matching never backtracks: each literal piece is placed once greedily from
// the front (earliest) and once from the back (latest). Where both placements
// agree the code can be read only one way; where they differ it can be read
// several ways and is ambiguous. The places of the pieces come from an index
// of the code that reads it once for each distinct piece, so trying one code
// against many patterns costs little more than one pattern.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace lanqi {

// One substitution step as the pattern sees it: the field whose text goes in,
// or, for an empty field, the fixed text.
struct PatternStep {
    QString search;
    QString field;
    QString fixed;
};

struct CodePattern {
    QStringList pieces; // literal texts; one more than slots
    QStringList slots;  // the field standing between pieces i and i + 1
    // Fields whose text always has this many characters (a #RRGGBB colour):
    // the piece after such a field stands right after it, which settles
    // readings that would otherwise be ambiguous.
    QHash<QString, qsizetype> lengths;
};

CodePattern buildPattern(const QString &templateText, const QList<PatternStep> &steps);

struct CodeMatch {
    enum class Status {
        Matched,
        NoMatch,      // a piece of the template was not found
        Ambiguous,    // a piece can be placed in more than one way
        Inconsistent, // a field that occurs several times holds different texts
    };
    Status status = Status::NoMatch;
    // Matched: the text of every field with a slot, taken from the code as it
    // stands (the first occurrence, for a field with several).
    QHash<QString, QString> values;

    // Otherwise, where it went wrong. NoMatch: the piece not found (0 is the
    // start of the template), with the fields on either side of it (empty at
    // the template's ends), a short excerpt of the template from the first
    // character that could not be matched, and the line of the code (from 1)
    // where the search for it began. Ambiguous: the piece that floats and the
    // fields on either side. Inconsistent: fieldBefore is the field.
    int piece = -1;
    QString fieldBefore;
    QString fieldAfter;
    QString excerpt;
    int codeLine = 0;
    bool atEnd = false; // NoMatch of the last piece: the code does not end as the template does

    bool ok() const { return status == Status::Matched; }
};

// First as written, character for character; if that fails, tolerating what a
// shop's editor changes without changing the structure: whitespace runs
// compare equal to any other run, and vanish where they touch a tag's angle
// bracket or the start or end of the code; ' and " compare equal. Values are
// always cut from the original code text; in the tolerant reading a value
// loses the whitespace at an edge where the template has whitespace.
CodeMatch matchCode(const CodePattern &pattern, const QString &code);

// One code matched against one pattern after another (the settings of a form
// that shape its template), as matchCode would match each: what is found out
// about where the pieces stand in the code is kept for the next pattern.
class CodeReader {
public:
    explicit CodeReader(const QString &code);
    ~CodeReader();
    CodeReader(const CodeReader &) = delete;
    CodeReader &operator=(const CodeReader &) = delete;

    CodeMatch match(const CodePattern &pattern);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace lanqi
