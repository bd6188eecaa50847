// The news page of the update check: its links, the versions the archive
// links carry and which is the newest.
//
// Input: UTF-8 parts separated by NUL bytes: the page address, the page text,
// the product name.
#include "core/updatelinks.h"
#include "property.h"

#include <QRegularExpression>
#include <string>

namespace {

using namespace lanqi;

std::u16string u16(const QString &s) { return s.toStdU16String(); }
QString qs(const std::u16string &s) { return QString::fromStdU16String(s); }

// The links as the page has always been read, written out again over plain
// strings: each "href" after the first character, the text from five characters
// after it up to a quote, an apostrophe or ">" (not the first character, 300 at
// most), unless it holds "+", "#", a blank or "MAILTO".
QStringList referenceLinks(const QString &address, const QString &text)
{
    std::u16string base = u16(address);
    for (auto &c : base)
        if (c == u'\\')
            c = u'/';
    size_t slashes = 0;
    for (size_t i = 1; i < base.size(); ++i)
        slashes += base[i] == u'/';
    if (slashes == 2)
        base += u'/';
    const size_t last = base.rfind(u'/');
    base = last == std::u16string::npos ? std::u16string() : base.substr(0, last + 1);

    const std::u16string page = u16(text);
    QStringList links;
    for (size_t at = page.find(u"href", 1); at != std::u16string::npos; at = page.find(u"href", at + 1)) {
        const size_t from = std::min(at + 5, page.size());
        const std::u16string piece = page.substr(from, 300);
        size_t stop = std::u16string::npos;
        if (piece.size() > 1)
            stop = piece.find_first_of(u"\"'>", 1);
        if (stop == std::u16string::npos)
            continue;
        std::u16string link = piece.substr(0, stop);
        if (link.find_first_of(u"+# ") != std::u16string::npos || link.find(u"MAILTO") != std::u16string::npos)
            continue;
        if (!link.empty() && (link[0] == u'"' || link[0] == u'\''))
            link.erase(0, 1);
        if (link.find(u':') == std::u16string::npos) {
            if (!link.empty() && (link[0] == u'/' || link[0] == u'\\'))
                link.erase(0, 1);
            link = base + link;
        }
        links << qs(link);
    }
    return links;
}

// The first run of digits joined by single points, each point between digits.
std::optional<Version> referenceVersion(const QString &text)
{
    static const QRegularExpression run(QStringLiteral("[0-9]+(?:\\.[0-9]+)*"));
    const auto m = run.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured().split(u'.');
}

// Compares as unsigned numbers where every part is short enough to be one.
std::optional<int> numericCompare(const Version &a, const Version &b)
{
    auto number = [](const Version &v, qsizetype i) -> std::optional<qulonglong> {
        if (i >= v.size())
            return 0;
        if (v.at(i).size() > 18)
            return std::nullopt;
        return v.at(i).toULongLong();
    };
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const auto x = number(a, i), y = number(b, i);
        if (!x || !y)
            return std::nullopt;
        if (*x != *y)
            return *x < *y ? -1 : 1;
    }
    return 0;
}

bool isArchive(const QString &link)
{
    return (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
           && link.contains(QLatin1String("rar"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzBytes(data, size).split('\0');
    const QString address = QString::fromUtf8(parts.value(0));
    const QString page = QString::fromUtf8(parts.value(1));
    const QString product = QString::fromUtf8(parts.value(2));

    const QString base = linkBase(address);
    FUZZ_REQUIRE(base.isEmpty() || base.endsWith(u'/'));
    const QStringList links = collectLinks(address, page);
    FUZZ_REQUIRE(links == referenceLinks(address, page));

    // Versions of the page's pieces, read two ways, compare consistently.
    QList<Version> versions;
    for (const QString &text : QStringList{page, product, address} + links) {
        const auto v = parseVersion(text);
        const auto expected = referenceVersion(text);
        FUZZ_REQUIRE(v.has_value() == expected.has_value());
        if (v) {
            FUZZ_REQUIRE(*v == *expected);
            versions << *v;
        }
    }
    for (const Version &a : versions) {
        FUZZ_REQUIRE(compareVersions(a, a) == 0);
        for (const Version &b : versions) {
            const int c = compareVersions(a, b);
            FUZZ_REQUIRE(c >= -1 && c <= 1 && compareVersions(b, a) == -c);
            if (const auto n = numericCompare(a, b))
                FUZZ_REQUIRE(c == *n);
        }
    }

    // The newest archive is one of the links, and no link before it is as new
    // and none after it newer.
    const auto best = newestArchive(links, product);
    qsizetype bestAt = -1;
    if (best) {
        bestAt = links.indexOf(best->link);
        FUZZ_REQUIRE(bestAt >= 0 && isArchive(best->link));
        FUZZ_REQUIRE(versionInLink(best->link, product) == best->versionText);
        FUZZ_REQUIRE(parseVersion(best->versionText) == best->version);
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (!isArchive(links.at(i)))
            continue;
        const auto text = versionInLink(links.at(i), product);
        if (!text) {
            FUZZ_REQUIRE(product.isEmpty() || !links.at(i).contains(product));
            continue;
        }
        FUZZ_REQUIRE(!text->contains(QLatin1String(".rar")));
        const auto v = parseVersion(*text);
        if (!v)
            continue;
        FUZZ_REQUIRE(best.has_value());
        const int c = compareVersions(*v, best->version);
        FUZZ_REQUIRE(i < bestAt ? c < 0 : c <= 0);
    }
    return 0;
}
