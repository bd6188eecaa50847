/*
 * Builds one outgoing feedback mail entirely from the settings, without sending it. The server
 * choice picks which account and password keys are read. Every other setting (host, port, TLS,
 * certificates, timeout, sender domain, recipient) is shared by all three choices, and the
 * composed message text is attached last.
 */
#include "net/feedbackmail.h"

#include "core/mailtext.h"

#include <QUuid>

namespace lanqi {

namespace {
struct AccountKeys {
    const SettingKey &account;
    const SettingKey &password;
};

AccountKeys accountKeys(int server)
{
    switch (server) {
    case 0: return {keys::MailServer1Account, keys::MailServer1Password};
    case 1: return {keys::MailServer2Account, keys::MailServer2Password};
    // Any choice other than 0 or 1, a negative one included, falls to the third account.
    default: return {keys::MailServer3Account, keys::MailServer3Password};
    }
}

int number(const SettingKey &key, int fallback)
{
    bool ok = false;
    const int n = Settings::text(key).trimmed().toInt(&ok);
    // A blank, non-numeric, zero or negative setting gives the fallback, so a port of "abc" or "0"
    // becomes 25.
    return ok && n > 0 ? n : fallback;
}
} // namespace

std::optional<OutgoingMail> feedbackMail(int server, const QString &subject, const QString &body)
{
    const AccountKeys k = accountKeys(server);
    OutgoingMail mail;
    mail.user = Settings::text(k.account).trimmed();
    // A blank account is the only case that yields nothing; a blank host or recipient still
    // produces a mail.
    if (mail.user.isEmpty())
        return std::nullopt;
    mail.password = Settings::text(k.password);
    mail.host = Settings::text(keys::MailHost).trimmed();
    mail.port = number(keys::MailPort, 25);
    const QString mode = Settings::text(keys::MailTlsMode).trimmed().toLower();
    // Mode "smtps" always means TLS from the start, and "starttls" never does. Any other mode,
    // "auto" included, decides by port: 465 gives true and 587 gives false.
    mail.implicitTls = mode == QLatin1String("smtps") || (mode != QLatin1String("starttls") && mail.port == 465);
    const QString require = Settings::text(keys::MailRequireTls).trimmed().toLower();
    // Only "true" or "1" (any case, spaces trimmed) turns this on; "yes" leaves it off.
    mail.requireTls = require == QLatin1String("true") || require == QLatin1String("1");
    mail.caFile = Settings::text(keys::MailCaFile).trimmed();
    mail.timeoutMs = number(keys::MailTimeoutMs, 60000);
    const QString domain = Settings::text(keys::MailDomain).trimmed();
    mail.from = mail.user + u'@' + domain;
    mail.to = Settings::text(keys::MailRecipient).trimmed();

    MailText text;
    text.from = mail.from;
    text.to = mail.to;
    text.subject = subject;
    text.body = body;
    text.date = QDateTime::currentDateTime();
    // A fresh random id on each call, at the same domain as the sender.
    text.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' + domain;
    mail.message = composeMail(text);
    return mail;
}

} // namespace lanqi
