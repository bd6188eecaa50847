/*
 * Reads DIY module packages and turns their header lines into field states. readPackage deciphers
 * bytes with the RC4 key, looks for the marker word on any line, and splits off the five header
 * lines from the template. loadPackageFile wraps readPackage with checks on the file and writes
 * the deciphered bytes to the scratch file. The line rules compare each header line against codes
 * built by letterCode. trimGeneratedCode works on code after substitution, not on the package.
 */
#include "crypto/package.h"

#include "core/savefile.h"

#include "core/datafile.h"
#include "core/settings.h"
#include "core/textcodec.h"
#include "core/workfolder.h"
#include "crypto/diykeys.h"
#include "crypto/rc4.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace lanqi::diy {

Secrets Secrets::fromSettings() { return {Settings::text(keys::DiyPackageKey), Settings::text(keys::DiyMarkerWord)}; }

ReadResult readPackage(const QByteArray &bytes, const Secrets &secrets)
{
    ReadResult r;
    if (bytes.isEmpty()) {
        r.status = ReadStatus::Empty;
        return r;
    }
    if (bytes.size() > MaxPackageBytes) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    // An empty key would decipher nothing and an empty marker would be found
    // everywhere: either would take any file for a package.
    if (secrets.key.isEmpty() || secrets.marker.isEmpty())
        return r;

    // Deciphering runs before the marker test, so plain holds the deciphered bytes even when the
    // text proves not to be a package.
    r.plain = rc4(encodeGb18030(secrets.key), bytes);
    const QString text = decodeGb18030(r.plain);
    const QStringList lines = splitLines(text);
    const bool marked
        = std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(secrets.marker); });
    // A marked text shorter than the header has no module in it.
    if (!marked || lines.size() < HeaderLineCount)
        return r;

    r.package.header = lines.mid(0, HeaderLineCount);
    QString tpl = text;
    for (int index : {0, 1, 4, 3, 2}) {
        const QString &line = r.package.header.at(index);
        // An empty header line is skipped; a non-empty one is removed at every place its text
        // occurs, template included.
        if (!line.isEmpty())
            tpl.remove(line);
    }
    tpl.remove(secrets.marker);
    r.package.templateText = tpl;
    r.status = ReadStatus::Ok;
    return r;
}

QString scratchPath() { return WorkFolder::file(QStringLiteral("diy.txt")); }

void removeScratch() { QFile::remove(scratchPath()); }

ReadResult loadPackageFile(const QString &path, const Secrets &secrets, bool *scratchWritten)
{
    if (scratchWritten)
        *scratchWritten = false;
    ReadResult r;
    const QFileInfo info(path);
    // Only a regular file: a device or a pipe could block or never end.
    if (!info.isFile()) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    if (file.size() > MaxPackageBytes) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    // One byte over the cap is enough to tell a file that grew since.
    const QByteArray bytes = file.read(MaxPackageBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r = readPackage(bytes, secrets);
    // The scratch file is written whenever deciphering ran, marker or not; an empty or oversize
    // file leaves plain empty and writes nothing.
    if (!r.plain.isEmpty()) {
        const bool written = writeFileBytes(scratchPath(), r.plain);
        if (scratchWritten)
            *scratchWritten = written;
    }
    return r;
}

Notice refusalNotice(ReadStatus status)
{
    // Only Empty has its own text and title; every other refusal shares one text with an empty
    // title.
    switch (status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::Empty: return {QStringLiteral("你选择的文件已损坏！"), QStringLiteral("提示！")};
    case ReadStatus::TooLarge:
    case ReadStatus::Unreadable:
    case ReadStatus::NotPackage: break;
    }
    return {QStringLiteral("数据加载失败，可能数据损坏或者非岚栖专用数据文件！"), QString()};
}

std::optional<int> productCount(const QString &line2)
{
    if (line2.isEmpty())
        return 0;
    // Each code is built at two digits and compared whole: 3 gives "[AD]", 15 gives "[BF]"; "[AD]
    // " with a trailing blank matches none and gives nullopt.
    for (int n = 1; n <= MaxProducts; ++n) {
        if (line2 == letterCode(n, 2))
            return n;
    }
    return std::nullopt;
}

std::optional<bool> titlesEnabled(const QString &line3)
{
    if (line3.isEmpty())
        return false;
    if (line3 == QLatin1String("[BT]"))
        return true;
    return std::nullopt;
}

std::optional<PriceSold> priceSoldEnabled(const QString &line4)
{
    if (line4.isEmpty())
        return PriceSold{};
    if (line4 == QLatin1String("[JS]"))
        return PriceSold{true, true};
    if (line4 == QLatin1String("[JG]"))
        return PriceSold{true, false};
    if (line4 == QLatin1String("[YS]"))
        return PriceSold{false, true};
    return std::nullopt;
}

bool Switches::any() const
{
    return background || text || priceSold || other
           || std::find(materials.begin(), materials.end(), true) != materials.end();
}

QStringList switchCodes()
{
    return {QStringLiteral("[BJ]"),  QStringLiteral("[ZT]"),  QStringLiteral("[YS]"),  QStringLiteral("[QT]"),
            QStringLiteral("[SCB]"), QStringLiteral("[SCC]"), QStringLiteral("[SCD]"), QStringLiteral("[SCE]")};
}

Switches switches(const QString &line5)
{
    const QStringList codes = switchCodes();
    Switches s;
    s.background = line5.contains(codes.at(0));
    s.text = line5.contains(codes.at(1));
    s.priceSold = line5.contains(codes.at(2));
    s.other = line5.contains(codes.at(3));
    for (int i = 0; i < 4; ++i)
        s.materials[i] = line5.contains(codes.at(4 + i));
    return s;
}

QString letterCode(int number, int minDigits)
{
    Q_ASSERT(number >= 0);
    // Each digit maps to the letter at the same distance from A: 7 with minDigits 2 becomes "07",
    // then "AH", then "[AH]"; longer numbers are not cut.
    QString code = QString::number(number).rightJustified(minDigits, u'0');
    for (QChar &c : code)
        c = QChar(u'A' + (c.unicode() - u'0'));
    return u'[' + code + u']';
}

QString trimGeneratedCode(const QString &code)
{
    static const QString crlf = QStringLiteral("\r\n");
    if (!code.startsWith(crlf))
        return code;
    // The leading CR LF and the two characters after it are dropped, then up to five CR LF pairs
    // are cut wherever they stand: "\r\n\r\nA\r\nB" gives rest "A\r\nB" and result "AB".
    const QString rest = code.mid(4);
    QString out;
    out.reserve(rest.size());
    qsizetype from = 0;
    for (int removed = 0; removed < 5; ++removed) {
        const qsizetype at = rest.indexOf(crlf, from);
        if (at < 0)
            break;
        out += QStringView(rest).mid(from, at - from);
        from = at + 2;
    }
    out += QStringView(rest).mid(from);
    return out;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes) { return saveFile(path, bytes); }

} // namespace lanqi::diy
