// DIY module packages, read and made.
//
// The input is used twice: as the deciphered text of a package (the target
// enciphers it with its own RC4, so the fuzzer reaches the header and marker
// rules instead of noise), and as an author's template file that the maker
// packs and the reader loads back.
#include "core/datafile.h"
#include "core/textcodec.h"
#include "crypto/authoring.h"
#include "crypto/diykeys.h"
#include "crypto/package.h"
#include "property.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using namespace lanqi;

const diy::Secrets &secrets()
{
    static const diy::Secrets s{keys::DiyPackageKey.builtInDefault(), keys::DiyMarkerWord.builtInDefault()};
    return s;
}

// RC4 as the cipher's description gives it, apart from the program's own.
QByteArray referenceRc4(const QByteArray &key, const QByteArray &data)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    QByteArray out = data;
    for (qsizetype n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        out[n] = char(static_cast<unsigned char>(out[n]) ^ s[(s[i] + s[j]) % 256]);
    }
    return out;
}

// Lines as the package format counts them: CR LF or a lone CR ends a line, a
// lone LF does not, and a final line break opens no further line.
QStringList packageLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList lines = t.split(u'\r');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An author's lines: CR LF, LF and CR all end one.
QStringList authorLines(const QString &text, bool *terminated)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    *terminated = t.endsWith(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void readAsPackage(const QByteArray &plain)
{
    const QByteArray key = encodeGb18030(secrets().key);
    const diy::ReadResult r = diy::readPackage(referenceRc4(key, plain), secrets());
    if (plain.isEmpty()) {
        FUZZ_REQUIRE(r.status == diy::ReadStatus::Empty);
        return;
    }
    FUZZ_REQUIRE(r.plain == plain);

    const QStringList lines = packageLines(decodeGb18030(plain));
    FUZZ_REQUIRE(splitLines(decodeGb18030(plain)) == lines);
    const bool marked = !lines.filter(secrets().marker).isEmpty();
    FUZZ_REQUIRE(r.ok() == (marked && lines.size() >= diy::HeaderLineCount));
    if (!r.ok()) {
        FUZZ_REQUIRE(r.status == diy::ReadStatus::NotPackage);
        FUZZ_REQUIRE(r.package.templateText.isEmpty());
        return;
    }
    FUZZ_REQUIRE(r.package.header == lines.mid(0, diy::HeaderLineCount));
    FUZZ_REQUIRE(r.package.templateText.size() <= decodeGb18030(plain).size());

    // The header rules answer only for the codes they know, and a count they
    // give is the one the code spells.
    if (const auto count = diy::productCount(r.package.header.at(1)); count && *count > 0)
        FUZZ_REQUIRE(*count <= diy::MaxProducts && diy::letterCode(*count, 2) == r.package.header.at(1));
    const QStringList codes = diy::switchCodes();
    FUZZ_REQUIRE(diy::switches(r.package.header.at(4)).any()
                 == std::any_of(codes.cbegin(), codes.cend(),
                                [&](const QString &code) { return r.package.header.at(4).contains(code); }));
}

// The body with its first `count` CR LF pairs taken out.
QString withoutFirstBreaks(const QString &body, int count)
{
    const QStringList parts = body.split(QStringLiteral("\r\n"));
    if (parts.size() <= count + 1)
        return parts.join(QString());
    return parts.mid(0, count + 1).join(QString()) + QStringLiteral("\r\n")
           + parts.mid(count + 1).join(QStringLiteral("\r\n"));
}

void packAndLoad(const QByteArray &bytes)
{
    const QString source = diy::decodeTemplateFile(bytes);
    const diy::PackResult p = diy::pack(source, secrets());
    if (!p.ok()) {
        FUZZ_REQUIRE(p.package.isEmpty());
        return;
    }
    bool terminated = false;
    const QStringList lines = authorLines(source, &terminated);
    FUZZ_REQUIRE(lines.size() > diy::HeaderLineCount);
    FUZZ_REQUIRE(referenceRc4(encodeGb18030(secrets().key), p.package) == p.plain);

    // Whatever the maker accepts, the reader loads: the header as the author
    // wrote it (line 1 rewritten), and five line breaks before the body.
    const diy::ReadResult r = diy::readPackage(p.package, secrets());
    FUZZ_REQUIRE(r.ok());
    const QString plainText = decodeGb18030(p.plain);
    FUZZ_REQUIRE(r.package.header.at(0) == diy::letterCode(int(splitLines(plainText).size())) + secrets().marker);
    FUZZ_REQUIRE(r.package.header.mid(1) == lines.mid(1, diy::HeaderLineCount - 1));
    FUZZ_REQUIRE(diy::productCount(r.package.header.at(1)).has_value());
    FUZZ_REQUIRE(diy::titlesEnabled(r.package.header.at(2)).has_value());
    FUZZ_REQUIRE(diy::priceSoldEnabled(r.package.header.at(3)).has_value());

    QString body = lines.mid(diy::HeaderLineCount).join(QStringLiteral("\r\n"));
    if (terminated)
        body += QStringLiteral("\r\n");
    body.remove(secrets().marker);
    const QString crlf5 = QStringLiteral("\r\n\r\n\r\n\r\n\r\n");
    FUZZ_REQUIRE(r.package.templateText == crlf5 + body);
    // Generating from the bare template drops the header's breaks and the
    // body's first two.
    FUZZ_REQUIRE(diy::trimGeneratedCode(r.package.templateText) == withoutFirstBreaks(body, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    readAsPackage(bytes);
    packAndLoad(bytes);
    return 0;
}
