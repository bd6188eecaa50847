#pragma once
// The feedback mail: where it goes and with which account, all from the
// settings, so the maker can move to another mail provider without a new build.
#include "core/settings.h"
#include "net/smtpsend.h"

#include <optional>

namespace lanqi {

namespace keys {
inline constexpr SettingKey MailHost{"feedback/smtpHost", u"smtp.lanqi-soft.com"};
inline constexpr SettingKey MailPort{"feedback/smtpPort", u"25"};
// The sender is the account name at this domain.
inline constexpr SettingKey MailDomain{"feedback/mailDomain", u"lanqi-soft.com"};
inline constexpr SettingKey MailRecipient{"feedback/recipient", u"feedback@lanqi-soft.com"};
// "服务器一", "服务器二" and "服务器三" of the mail window. The built-in
// accounts are shared by every installation; they are read from here and
// never written into the user's settings.
inline constexpr SettingKey MailServer1Account{"feedback/server1Account", u"tovrik"};
inline constexpr SettingKey MailServer1Password{"feedback/server1Password", u"tirozabe51730264"};
inline constexpr SettingKey MailServer2Account{"feedback/server2Account", u"norveh8"};
inline constexpr SettingKey MailServer2Password{"feedback/server2Password", u"tirozabe51730264"};
inline constexpr SettingKey MailServer3Account{"feedback/server3Account", u""};
inline constexpr SettingKey MailServer3Password{"feedback/server3Password", u""};
// How the connection becomes TLS: "auto" (TLS from the start on port 465,
// STARTTLS on any other port), "smtps" (TLS from the start) or "starttls".
// A login is sent only once the connection is TLS, whatever is chosen.
inline constexpr SettingKey MailTlsMode{"feedback/tlsMode", u"auto"};
// "true" asks TLS of a server even for a mail sent without a login.
inline constexpr SettingKey MailRequireTls{"feedback/requireTls", u"false"};
// A file of certificates to trust instead of the system's (a private server).
inline constexpr SettingKey MailCaFile{"feedback/caFile", u""};
inline constexpr SettingKey MailTimeoutMs{"feedback/timeoutMs", u"60000"};
} // namespace keys

// Server choice 0, 1 or 2; nullopt when that choice has no account set up.
std::optional<OutgoingMail> feedbackMail(int server, const QString &subject, const QString &body);

} // namespace lanqi
