#include "core/updatelinks.h"

namespace lanqi {

QString linkBase(const QString &pageAddress)
{
    QString address = pageAddress;
    address.replace(u'\\', u'/');
    // Counted from the second character: "http://host" has exactly two.
    if (address.mid(1).count(u'/') == 2)
        address += u'/';
    return address.left(address.lastIndexOf(u'/') + 1);
}

QStringList collectLinks(const QString &pageAddress, const QString &pageText)
{
    const QString base = linkBase(pageAddress);
    QStringList links;
    for (qsizetype at = pageText.indexOf(QLatin1String("href"), 1); at >= 0;
         at = pageText.indexOf(QLatin1String("href"), at + 1)) {
        const QString piece = pageText.mid(at + 5, 300);
        qsizetype stop = -1;
        for (qsizetype i = 1; i < piece.size(); ++i) {
            const QChar c = piece.at(i);
            if (c == u'"' || c == u'\'' || c == u'>') {
                stop = i;
                break;
            }
        }
        if (stop < 0)
            continue;
        QString candidate = piece.left(stop);
        if (candidate.contains(u'+') || candidate.contains(u'#') || candidate.contains(u' ')
            || candidate.contains(QLatin1String("MAILTO")))
            continue;
        if (candidate.startsWith(u'"') || candidate.startsWith(u'\''))
            candidate.remove(0, 1);
        if (!candidate.contains(u':')) {
            if (candidate.startsWith(u'/') || candidate.startsWith(u'\\'))
                candidate.remove(0, 1);
            candidate.prepend(base);
        }
        links << candidate;
    }
    return links;
}

std::optional<Version> parseVersion(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !(text.at(i) >= u'0' && text.at(i) <= u'9'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    Version parts;
    QString part;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            part += c;
        } else if (c == u'.' && !part.isEmpty() && i + 1 < text.size() && text.at(i + 1) >= u'0'
                   && text.at(i + 1) <= u'9') {
            parts << part;
            part.clear();
        } else {
            break;
        }
    }
    parts << part;
    return parts;
}

namespace {
int compareNumbers(QString a, QString b)
{
    while (a.size() > 1 && a.front() == u'0')
        a.remove(0, 1);
    while (b.size() > 1 && b.front() == u'0')
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}
} // namespace

int compareVersions(const Version &a, const Version &b)
{
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const int c = compareNumbers(a.value(i, QStringLiteral("0")), b.value(i, QStringLiteral("0")));
        if (c != 0)
            return c;
    }
    return 0;
}

std::optional<QString> versionInLink(const QString &link, const QString &productName)
{
    if (productName.isEmpty())
        return std::nullopt;
    const qsizetype first = link.indexOf(productName);
    if (first < 0)
        return std::nullopt;
    const qsizetype from = first + productName.size();
    const qsizetype second = link.indexOf(productName, from);
    QString version = link.mid(from, second < 0 ? -1 : second - from);
    const qsizetype rar = version.indexOf(QLatin1String(".rar"));
    if (rar >= 0)
        version.truncate(rar);
    return version;
}

std::optional<ArchiveOffer> newestArchive(const QStringList &links, const QString &productName)
{
    std::optional<ArchiveOffer> best;
    for (const QString &link : links) {
        // Only an address a browser would download; no script or local file.
        if (!link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
        if (!link.contains(QLatin1String("rar")))
            continue;
        const auto text = versionInLink(link, productName);
        if (!text)
            continue;
        const auto version = parseVersion(*text);
        if (!version)
            continue;
        if (!best || compareVersions(*version, best->version) > 0)
            best = ArchiveOffer{link, *text, *version};
    }
    return best;
}

} // namespace lanqi
