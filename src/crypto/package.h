#pragma once
// DIY module packages: an RC4-enciphered GB18030 text whose five header lines
// say which fields the module uses, followed by the module's HTML template.
// Somewhere in the text stands the marker word; without it the bytes are not a
// package (a wrong key or a foreign file).
//
//   line 1  the package's line count in the letter code ("[BCD]" = 123 lines)
//   line 2  product count code "[AB]" … "[BF]" (1 … 15)
//   line 3  title switch "[BT]"
//   line 4  price and sold switch "[JS]" (both), "[JG]" (price), "[YS]" (sold)
//   line 5  colour and material switches, any of [BJ] [ZT] [YS] [QT] [SCB] [SCC] [SCD] [SCE]
//   line 6… the template
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace lanqi::diy {

// A larger file is refused without being read. The largest module templates
// are some 50 KB; every preview and every generate rewrites the whole template
// once per placeholder (83 times) on the window's thread, which for a package
// of many megabytes would hold the window for seconds.
inline constexpr qint64 MaxPackageBytes = 2 * 1024 * 1024;
inline constexpr int HeaderLineCount = 5;
inline constexpr int MaxProducts = 15;

struct Secrets {
    QString key;    // RC4 key text
    QString marker; // marker word
    static Secrets fromSettings();
};

enum class ReadStatus {
    Ok,
    Empty,      // a file of no bytes
    TooLarge,   // over MaxPackageBytes
    Unreadable, // the file could not be opened or read
    NotPackage, // no line holds the marker word, or fewer than five lines
};

struct Package {
    // Lines 1 to 5, as read; they go into the header state boxes in this order.
    QStringList header;
    // The whole deciphered text without every occurrence of the texts of line
    // 1, 2, 5, 4 and 3 (in that order) and of the marker word. It starts with
    // the five line breaks that ended the header lines.
    QString templateText;
};

struct ReadResult {
    ReadStatus status = ReadStatus::NotPackage;
    QByteArray plain; // the deciphered bytes, whenever deciphering ran
    Package package;  // when status is Ok
    bool ok() const { return status == ReadStatus::Ok; }
};

// Deciphers and reads package bytes already in memory. An empty key or an
// empty marker word reads nothing as a package.
ReadResult readPackage(const QByteArray &bytes, const Secrets &secrets = Secrets::fromSettings());

// The package scratch file in the work folder: the deciphered text of the last
// package chosen, left there until the next load removes it.
QString scratchPath();
void removeScratch();

// Loads a chosen package file: refuses an empty or oversize file before
// deciphering, writes the deciphered bytes to the scratch file and reads them.
// *scratchWritten (if given) tells whether the scratch file could be written;
// the load does not depend on it.
ReadResult loadPackageFile(const QString &path, const Secrets &secrets = Secrets::fromSettings(),
                           bool *scratchWritten = nullptr);

// What the page shows for a refused load; an empty title is the program title.
struct Notice {
    QString text;
    QString title;
};
Notice refusalNotice(ReadStatus status);

// --- Field visibility, one rule per header line ---------------------------
// A rule that answers nullopt changes nothing: the field keeps the state the
// reset before the load gave it.

// Line 2: 1 … 15 for the fifteen codes, 0 (hide every product) for the empty
// text, nullopt for anything else.
std::optional<int> productCount(const QString &line2);
// Line 3: true for "[BT]", false for the empty text.
std::optional<bool> titlesEnabled(const QString &line3);
// Line 4: "[JS]" both, "[JG]" price only, "[YS]" sold only; the empty text
// disables both.
struct PriceSold {
    bool price = false;
    bool sold = false;
    bool operator==(const PriceSold &) const = default;
};
std::optional<PriceSold> priceSoldEnabled(const QString &line4);
// Line 5: every switch is looked for as a contained text; the rule first hides
// everything, so it always has an answer.
struct Switches {
    bool background = false;         // "[BJ]"  背景颜色
    bool text = false;               // "[ZT]"  标题与其他字体颜色
    bool priceSold = false;          // "[YS]"  价格与已售字体颜色
    bool other = false;              // "[QT]"  其他颜色
    std::array<bool, 4> materials{}; // "[SCB]" … "[SCE]"  素材一 … 素材四
    // The "其他设置" frame shows when any switch is on.
    bool any() const;
    bool operator==(const Switches &) const = default;
};
Switches switches(const QString &line5);

// The eight line-5 codes in the order of the fields they show.
QStringList switchCodes();

// The letter code of a number: its decimal digits as A … J between square
// brackets, e.g. 123 → "[BCD]". The product codes use two digits ("[AF]").
QString letterCode(int number, int minDigits = 1);

// "生成代码" after the substitutions: a result that begins with CR LF is
// replaced by the text from its fifth character on, with the first five CR LF
// pairs of that text removed. For a loaded template this drops the five header
// line breaks and the first two line breaks of the template's own text.
QString trimGeneratedCode(const QString &code);

// Writes aside and commits by rename, so a failed write never leaves a
// truncated file where a good one stood.
bool writeFileBytes(const QString &path, const QByteArray &bytes);

} // namespace lanqi::diy
