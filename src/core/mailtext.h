#pragma once
// A plain-text mail as it goes to the mail server: headers and a base64 body,
// each of subject and body in GB2312 when every character fits and in UTF-8
// otherwise, so the usual Chinese text travels in the charset mail clients of
// the sellers expect and nothing else the user typed is lost on the way.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lanqi {

// True when every character has a GB2312 code (ASCII included).
bool fitsGb2312(const QString &text);
// "GB2312" or "UTF-8", and the text in it.
QByteArray mailCharset(const QString &text);
QByteArray mailEncode(const QString &text);

// A header value as RFC 2047 encoded words, folded so no line grows past the
// limit mail servers keep to.
QByteArray encodedHeader(const QString &text);

struct MailText {
    QString from; // addresses, without angle brackets
    QString to;
    QString subject;
    QString body; // any line breaks; sent as CR LF
    QDateTime date;
    QString messageId; // without angle brackets
};

QByteArray composeMail(const MailText &mail);

} // namespace lanqi
