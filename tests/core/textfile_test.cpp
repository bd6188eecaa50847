// Code files the user opens: UTF-8 when the bytes are UTF-8, GB18030 otherwise.
#include "core/textcodec.h"

#include <gtest/gtest.h>

using namespace lanqi;

TEST(CodeFile, ReadsUtf8WhenTheBytesAreUtf8AndGb18030Otherwise)
{
    const QString text = QStringLiteral("<p>岫云斋 🎉</p>");
    const QByteArray utf8 = text.toUtf8();
    EXPECT_EQ(decodeTextFile(utf8), text);
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF" + utf8), text); // the byte-order mark is not text
    EXPECT_EQ(decodeTextFile(encodeGb18030(text)), text);
    EXPECT_EQ(decodeTextFile(QByteArray("plain <b>ascii</b>")), QStringLiteral("plain <b>ascii</b>"));
    EXPECT_EQ(decodeTextFile(QByteArray()), QString());
    // A file cut inside its last character is no valid UTF-8.
    const QByteArray cut = QStringLiteral("中文").toUtf8().chopped(1);
    EXPECT_EQ(decodeTextFile(cut), decodeGb18030(cut));
}
