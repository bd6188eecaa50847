#pragma once
// What the update check reads from the maker's news page: the page's links,
// the archive links that offer a version of the program, and which version is
// newer. No network here; the check hands in the page text.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace lanqi {

// The version of this build, from the one place the build sets it.
inline QString runningVersion() { return QStringLiteral(LANQI_VERSION); }

// The directory of a page address that relative links are resolved against:
// back slashes become slashes, an address of scheme and host alone ("http://h")
// gets its "/", and the base runs up to and including the last "/".
QString linkBase(const QString &pageAddress);

// The links of the page in text order, as the news page has always been read:
// every "href" after the first character starts a candidate 5 characters after
// its "h" (300 characters at most), ending before the first quote, apostrophe
// or ">" from its second character on. Candidates holding "+", "#", a blank or
// "MAILTO" are dropped; a leading quote or apostrophe is removed; a candidate
// without ":" is relative and gets the base (without its own leading "/" or
// "\"). Matching is case-sensitive, as the page is written by the maker.
QStringList collectLinks(const QString &pageAddress, const QString &pageText);

// The same links handed to `take` one at a time, so a caller keeps only those
// it wants; a `take` that returns false ends the walk. The page is read once:
// the time grows with the page and the links it gives, not with the number
// of "href"s times the 300 characters each may look at.
void forEachLink(const QString &pageAddress, QStringView pageText, const std::function<bool(const QString &)> &take);

// A version as numbers: "1.0.60" is {1, 0, 60}. The first run of digits and
// dots in the text counts ("V1.0.7" gives {1, 0, 7}); nullopt without digits.
// Each number is kept as its digit string, so none is too long to compare.
using Version = QStringList;
std::optional<Version> parseVersion(const QString &text);
// Part by part as numbers; a missing part counts as 0 (1.0 equals 1.0.0).
int compareVersions(const Version &a, const Version &b);

struct ArchiveOffer {
    QString link;
    QString versionText; // as the link writes it, e.g. "1.0.7"
    Version version;
};

// The version text a link carries: what follows the first occurrence of the
// product name (up to a second one), cut before the first ".rar". Nullopt when
// the link does not name the product.
std::optional<QString> versionInLink(const QString &link, const QString &productName);

// Of the http and https links holding "rar" that carry the product name and a
// version, the newest; the first in page order of equal versions.
std::optional<ArchiveOffer> newestArchive(const QStringList &links, const QString &productName);

// The same choice made one link at a time, so a page's links need not all be
// kept to find it.
class ArchivePicker {
public:
    explicit ArchivePicker(QString productName)
        : m_productName(std::move(productName))
    { }
    void consider(const QString &link);
    const std::optional<ArchiveOffer> &best() const { return m_best; }

private:
    QString m_productName;
    std::optional<ArchiveOffer> m_best;
};

} // namespace lanqi
