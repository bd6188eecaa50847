// The GB18030 decoder and encoder, and the double-byte decoder of response
// bodies.
#include "core/textcodec.h"
#include "property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = lanqi::decodeGb18030(bytes);
    // Whatever the bytes, the text they give survives a save and a load.
    FUZZ_REQUIRE(lanqi::decodeGb18030(lanqi::encodeGb18030(text)) == text);
    // Nothing is held back at the end: a CR after the bytes (a single byte
    // never taken into a character) comes out right after the text.
    FUZZ_REQUIRE(lanqi::decodeGb18030(bytes + '\r') == text + u'\r');

    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    const QString body = lanqi::bytes2BSTR(bytes);
    if (ascii)
        FUZZ_REQUIRE(body == QString::fromLatin1(bytes));
    FUZZ_REQUIRE(body.size() <= bytes.size());
    return 0;
}
