#pragma once
// What the two feedback windows share: the subject entries that name the
// user's installation, the hint and example texts the boxes start with, and
// the mail body as it has always been put together.
#include "core/settings.h"

#include <QStringList>

namespace lanqi {

namespace keys {
// A random identifier of this installation, made on first use and kept in
// the state file, so the maker can tell one user's messages from another's.
inline constexpr SettingKey InstallationId{"feedback/installationId", u""};
} // namespace keys

QString installationId();

// "建议-用户名:", "留言-用户名:", "反馈-用户名:", each followed by the
// installation's identifier and a blank.
QStringList feedbackSubjects();

inline constexpr const char16_t *ContactHint = u"可以QQ，或者邮箱哦！";
// The three examples the message box starts with, each followed by a blank
// line (line breaks as the text boxes hold them).
QString feedbackExamples();

// The mail body: the template "联系方式:[<联系方式>]", a blank line and
// "[建议与留言内容]" with a final line break, the contact put in first and
// the message after it, each placeholder everywhere it stands.
QString feedbackMailBody(const QString &contact, const QString &message);

} // namespace lanqi
