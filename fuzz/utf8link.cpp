// The UTF-8 link encoding of account names. The input is taken as UTF-16, so
// that lone surrogates reach the encoder too.
#include "core/colour.h"
#include "property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QString link = lanqi::toUtf8Link(text);
    for (const QChar c : link)
        FUZZ_REQUIRE(c.unicode() < 0x80);
    // Without a "%" of its own, the link decodes to the text's UTF-8 bytes.
    if (!text.contains(u'%'))
        FUZZ_REQUIRE(QByteArray::fromPercentEncoding(link.toLatin1()) == text.toUtf8());
    return 0;
}
