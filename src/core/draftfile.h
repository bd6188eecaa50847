#pragma once
// Drafts: what a page held when it was last changed, kept in the work folder's
// drafts folder so that a form survives closing, a crash or a power cut.
//
// A draft file is GB18030 text with CR LF line ends: a header of its own (a
// format line, the page's id, the version of the page's layout and the number
// of entries), then one entry a line, then an end line. An entry's backslash,
// CR and LF are written as \\, \r and \n, so a box holding line breaks stays
// one entry. Written through the safe writer: a write that is cut off (a kill,
// a full disk) leaves the previous draft whole.
#include "core/settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lanqi {

struct SaveError;

namespace keys {
// Drafts of every page's inputs, read back when the page is next built:
// "true" (default) or "false".
inline constexpr SettingKey Drafts{"form/drafts", u"true"};
} // namespace keys
bool draftsEnabled();

struct DraftFile {
    QString id;      // the page it belongs to: a module id, "debugger"
    QString version; // the page's layout; a draft of another layout is not read
    QStringList entries;
    bool operator==(const DraftFile &) const = default;
};

QByteArray draftFileBytes(const DraftFile &draft);

enum class DraftStatus {
    Ok,
    Missing,      // no draft kept
    OtherVersion, // kept by a page of another id or layout
    Damaged,      // not a draft as this program writes them, or cut short
};
struct DraftRead {
    DraftStatus status = DraftStatus::Missing;
    DraftFile draft;
};
// Reads a draft's bytes; Ok only when the header names this id and version
// and every entry is there.
DraftRead parseDraftFile(const QByteArray &bytes, const QString &id, const QString &version);

// The drafts folder of the work folder, and the draft of a page.
QString draftsFolder();
QString draftPath(const QString &id);

DraftRead readDraft(const QString &id, const QString &version);
// Creates the drafts folder when needed.
bool writeDraft(const DraftFile &draft, SaveError *error = nullptr);
// Moves a draft that could not be read out of the way, under the name
// "<id>.ignored.draft" (replacing an older one), so the next draft does not
// write over what it held.
void setDraftAside(const QString &id);

// A short fingerprint of names, for a layout's version: a different list
// gives a different text.
QString namesFingerprint(const QStringList &names);

} // namespace lanqi
