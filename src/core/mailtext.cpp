#include "core/mailtext.h"

#include "core/textcodec.h"

namespace lanqi {

namespace {

// The cells GB2312 fills, as EUC-CN bytes. GBK, and GB18030 after it, put
// further characters between them (small Roman numerals, vertical forms, extra
// pinyin, five hanzi after row 55); those are not GB2312 and go as UTF-8.
bool gb2312Pair(unsigned char lead, unsigned char trail)
{
    if (trail < 0xA1 || trail > 0xFE)
        return false;
    switch (lead) {
    case 0xA1:
    case 0xA3: return true;
    case 0xA2:
        return (trail >= 0xB1 && trail <= 0xE2) || (trail >= 0xE5 && trail <= 0xEE) || (trail >= 0xF1 && trail <= 0xFC);
    case 0xA4: return trail <= 0xF3;
    case 0xA5: return trail <= 0xF6;
    case 0xA6: return trail <= 0xB8 || (trail >= 0xC1 && trail <= 0xD8);
    case 0xA7: return trail <= 0xC1 || (trail >= 0xD1 && trail <= 0xF1);
    case 0xA8: return trail <= 0xBA || (trail >= 0xC5 && trail <= 0xE9);
    case 0xA9: return trail >= 0xA4 && trail <= 0xEF;
    case 0xD7: return trail <= 0xF9;
    default: return (lead >= 0xB0 && lead <= 0xF7);
    }
}

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QString crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// Addresses come from the settings; a line break there must not start a
// header of its own.
QByteArray headerAddress(const QString &address)
{
    QString a = address;
    a.remove(u'\r');
    a.remove(u'\n');
    return a.toUtf8();
}

} // namespace

bool fitsGb2312(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return false; // outside the BMP, and GB2312 has none of it
    // GB18030 writes every GB2312 character with GB2312's own bytes.
    const QByteArray bytes = encodeGb18030(text);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        if (i + 1 >= bytes.size() || !gb2312Pair(b, static_cast<unsigned char>(bytes[i + 1])))
            return false;
        ++i;
    }
    return true;
}

QByteArray mailCharset(const QString &text) { return fitsGb2312(text) ? "GB2312" : "UTF-8"; }

QByteArray mailEncode(const QString &text) { return fitsGb2312(text) ? encodeGb18030(text) : text.toUtf8(); }

QByteArray encodedHeader(const QString &text)
{
    // Each encoded word holds whole characters and at most 45 bytes, so with
    // its "=?UTF-8?B?" frame it stays under the 75 characters a word may have.
    const QByteArray charset = mailCharset(text);
    const bool gb = charset == "GB2312";
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        const QByteArray bytes = gb ? encodeGb18030(ch) : ch.toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?" + charset + "?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray composeMail(const MailText &mail)
{
    const QString body = crlf(mail.body);
    QByteArray out;
    out += "Date: " + mail.date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: <" + headerAddress(mail.from) + ">\r\n";
    out += "To: <" + headerAddress(mail.to) + ">\r\n";
    out += "Subject: " + encodedHeader(mail.subject) + "\r\n";
    if (!mail.messageId.isEmpty())
        out += "Message-ID: <" + headerAddress(mail.messageId) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=\"" + mailCharset(body) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    out += base64Lines(mailEncode(body));
    return out;
}

} // namespace lanqi
