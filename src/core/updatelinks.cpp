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

namespace {
bool isStop(QChar c) { return c == u'"' || c == u'\'' || c == u'>'; }
bool isRefused(QChar c) { return c == u'+' || c == u'#' || c == u' '; }

// The next "href" at or after `from`, or -1. A plain scan: a general search
// prepares itself for the whole rest of the page at every call, which costs
// more than the scan when "href"s come thick.
qsizetype nextHref(QStringView text, qsizetype from)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i + 4 <= text.size(); ++i)
        if (text[i] == u'h' && text[i + 1] == u'r' && text[i + 2] == u'e' && text[i + 3] == u'f')
            return i;
    return -1;
}
} // namespace

void forEachLink(const QString &pageAddress, QStringView text, const std::function<bool(const QString &)> &take)
{
    const QString base = linkBase(pageAddress);
    const qsizetype n = text.size();
    // Each of these only moves forward as the "href"s do, so the page is read
    // a bounded number of times however many "href"s it holds: the next stop
    // character, the next refused character and the next "MAILTO" at or after
    // where the current candidate starts.
    qsizetype stop = 0;
    qsizetype refused = 0;
    qsizetype mailto = -1; // not looked for yet
    for (qsizetype at = nextHref(text, 1); at >= 0; at = nextHref(text, at + 1)) {
        const qsizetype from = at + 5;
        const qsizetype end = qMin(n, from + 300);
        // The stop is looked for from the candidate's second character on.
        stop = qMax(stop, from + 1);
        while (stop < n && !isStop(text[stop]))
            ++stop;
        if (stop >= end)
            continue;
        refused = qMax(refused, from);
        while (refused < stop && !isRefused(text[refused]))
            ++refused;
        if (refused < stop)
            continue;
        if (mailto != -2 && mailto < from) {
            mailto = text.indexOf(u"MAILTO", from);
            if (mailto < 0)
                mailto = -2; // none in the rest of the page
        }
        if (mailto >= 0 && mailto + 6 <= stop)
            continue;
        QStringView candidate = text.sliced(from, stop - from);
        if (candidate.startsWith(u'"') || candidate.startsWith(u'\''))
            candidate = candidate.sliced(1);
        QString link;
        if (candidate.contains(u':')) {
            link = candidate.toString();
        } else {
            if (candidate.startsWith(u'/') || candidate.startsWith(u'\\'))
                candidate = candidate.sliced(1);
            link = base;
            link += candidate;
        }
        if (!take(link))
            return;
    }
}

QStringList collectLinks(const QString &pageAddress, const QString &pageText)
{
    QStringList links;
    forEachLink(pageAddress, pageText, [&links](const QString &link) {
        links << link;
        return true;
    });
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

void ArchivePicker::consider(const QString &link)
{
    // Only an address a browser would download; no script or local file.
    if (!link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return;
    if (!link.contains(QLatin1String("rar")))
        return;
    const auto text = versionInLink(link, m_productName);
    if (!text)
        return;
    const auto version = parseVersion(*text);
    if (!version)
        return;
    if (!m_best || compareVersions(*version, m_best->version) > 0)
        m_best = ArchiveOffer{link, *text, *version};
}

std::optional<ArchiveOffer> newestArchive(const QStringList &links, const QString &productName)
{
    ArchivePicker picker(productName);
    for (const QString &link : links)
        picker.consider(link);
    return picker.best();
}

} // namespace lanqi
