// The feedback texts and the mail as it goes out: which texts travel as
// GB2312, the encoded subject, the body as the mail window assembles it.
#include "core/feedback.h"
#include "core/mailtext.h"
#include "core/textcodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace lanqi;

namespace {
// Reads the encoded words of a header value back.
QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?B\\?([^?]*)\\?="));
    QString out;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext()) {
        const auto m = it.next();
        const QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
        out += m.captured(1) == QLatin1String("GB2312") ? decodeGb18030(bytes) : QString::fromUtf8(bytes);
    }
    return out;
}
} // namespace

TEST(MailText, Gb2312WhereEveryCharacterFits)
{
    struct Case {
        const char *name;
        QString text;
        bool fits;
    };
    const QList<Case> cases = {
        {"ASCII", QStringLiteral("QQ 12345, a@b.cn"), true},
        {"hanzi and full-width punctuation", QStringLiteral("你好，我想合作！（急）"), true},
        {"greek, cyrillic, pinyin, circled numbers", QStringLiteral("αЯéü①㈠Ⅻ"), true},
        {"last hanzi of row 55", QStringLiteral("\u5EA7"), true}, // 座 D7F9
        {"GBK's extra hanzi after row 55", decodeGb18030(QByteArray("\xD7\xFA")), false},
        {"GBK-only traditional hanzi", QStringLiteral("丟"), false},
        {"small Roman numeral of GBK", QStringLiteral("ⅰ"), false},
        {"euro sign", QStringLiteral("€"), false},
        {"outside the BMP", QStringLiteral("😀"), false},
        {"Latin-1 that GB2312 lacks", QStringLiteral("ß"), false},
        {"empty", QString(), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fitsGb2312(c.text), c.fits) << c.name;
        EXPECT_EQ(mailCharset(c.text), QByteArray(c.fits ? "GB2312" : "UTF-8")) << c.name;
        // Nothing is lost either way.
        const QByteArray bytes = mailEncode(c.text);
        EXPECT_EQ(c.fits ? decodeGb18030(bytes) : QString::fromUtf8(bytes), c.text) << c.name;
    }
}

TEST(MailText, SubjectIsEncodedInShortWordsOfWholeCharacters)
{
    const QString subjects[] = {
        QStringLiteral("建议-用户名:1234567890 "),
        QStringLiteral("反馈-用户名:一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十 "),
        QStringLiteral("留言😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀丟"),
    };
    for (const QString &s : subjects) {
        const QByteArray header = encodedHeader(s);
        EXPECT_EQ(decodeWords(header), s);
        for (const QByteArray &line : header.split('\n')) {
            EXPECT_LE(line.trimmed().size(), 75) << line.constData();
            EXPECT_TRUE(line.trimmed().startsWith(fitsGb2312(s) ? "=?GB2312?B?" : "=?UTF-8?B?")) << line.constData();
        }
    }
}

TEST(MailText, ComposedMailCarriesAddressesSubjectAndBody)
{
    MailText m;
    m.from = QStringLiteral("tovrik@example.cn");
    m.to = QStringLiteral("boss@example.cn");
    m.subject = QStringLiteral("建议-用户名:42 ");
    m.body = QStringLiteral("联系方式:[QQ]\r\n\r\n第一行\n第二行\r\n");
    m.date = QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone(8 * 3600));
    m.messageId = QStringLiteral("x1@example.cn");
    const QByteArray mail = composeMail(m);
    const qsizetype split = mail.indexOf("\r\n\r\n");
    const QByteArray headers = mail.left(split);
    EXPECT_TRUE(headers.contains("From: <tovrik@example.cn>\r\n"));
    EXPECT_TRUE(headers.contains("To: <boss@example.cn>\r\n"));
    EXPECT_TRUE(headers.contains("Date: 01 May 2024 08:30:00 +0800\r\n"));
    EXPECT_TRUE(headers.contains("Content-Type: text/plain; charset=\"GB2312\"\r\n"));
    EXPECT_TRUE(headers.contains("Content-Transfer-Encoding: base64"));
    const qsizetype at = headers.indexOf("Subject: ") + 9;
    EXPECT_EQ(decodeWords(headers.mid(at, headers.indexOf("\r\n", at) - at)), m.subject);
    // Every line break of the body goes as CR LF.
    const QByteArray body = QByteArray::fromBase64(mail.mid(split + 4).replace("\r\n", ""));
    EXPECT_EQ(decodeGb18030(body), QStringLiteral("联系方式:[QQ]\r\n\r\n第一行\r\n第二行\r\n"));
    for (const QByteArray &line : mail.split('\n'))
        EXPECT_LE(line.size(), 78);

    // A line break in an address from the settings starts no header of its own.
    m.to = QStringLiteral("boss@example.cn\r\nBcc: x@y");
    EXPECT_FALSE(composeMail(m).contains("\r\nBcc:"));
}

TEST(Feedback, BodyAsTheMailWindowAssemblesIt)
{
    EXPECT_EQ(feedbackMailBody(QStringLiteral("QQ:123"), QStringLiteral("软件很好用")),
              QStringLiteral("联系方式:[QQ:123]\r\n\r\n软件很好用\r\n"));
    EXPECT_EQ(feedbackMailBody(QString(), QString()), QStringLiteral("联系方式:[]\r\n\r\n\r\n"));
    // The contact goes in first, so a contact holding the message's
    // placeholder gets the message too.
    EXPECT_EQ(feedbackMailBody(QStringLiteral("[建议与留言内容]"), QStringLiteral("M")),
              QStringLiteral("联系方式:[M]\r\n\r\nM\r\n"));
}

TEST(Feedback, SubjectsNameOneInstallationForGood)
{
    QTemporaryDir dir;
    Settings::setFile(dir.filePath(QStringLiteral("s.ini")));
    const QStringList first = feedbackSubjects();
    ASSERT_EQ(first.size(), 3);
    const QString id = installationId();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(first,
              (QStringList{QStringLiteral("建议-用户名:") + id + u' ', QStringLiteral("留言-用户名:") + id + u' ',
                           QStringLiteral("反馈-用户名:") + id + u' '}));
    EXPECT_EQ(feedbackSubjects(), first); // kept, not made anew
    Settings::setFile(QString());
}

TEST(Feedback, InstallationIdLivesInTheStateFileAndLeavesTheSettingsAlone)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("mine.ini"));
    const QString state = dir.filePath(QStringLiteral("lanqi-state.ini"));
    Settings::setFile(settings);
    EXPECT_EQ(State::file(), state);

    // No settings file: none is made, and the state file is private.
    const QString id = installationId();
    EXPECT_FALSE(QFile::exists(settings));
    ASSERT_TRUE(QFile::exists(state));
    const auto privateFile
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(state), privateFile);
    EXPECT_EQ(installationId(), id);

    // An identifier an earlier version kept among the settings is taken over,
    // and the settings file, comments and all, stays as it was.
    QFile::remove(state);
    const QByteArray written = "; the user's own words\n[feedback]\ninstallationId=1234567890\n";
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(written);
    }
    EXPECT_EQ(installationId(), QStringLiteral("1234567890"));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), written);
    EXPECT_EQ(State::text(keys::InstallationId), QStringLiteral("1234567890"));

    // A settings file the program creates (a setting changed on purpose) is
    // private too.
    const QString fresh = dir.filePath(QStringLiteral("sub/fresh.ini"));
    Settings::setFile(fresh);
    Settings::setText(keys::InstallationId, QStringLiteral("x"));
    EXPECT_EQ(QFile::permissions(fresh), privateFile);
    Settings::setFile(QString());
}
