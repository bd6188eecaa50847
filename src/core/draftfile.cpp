/*
 * Turns a page's draft to file bytes and back. draftFileBytes lays out the format line, id,
 * version, entry count, each escaped entry and the end line, then hands them to dataFileBytes.
 * parseDraftFile reads them back through dataFileLines, checking each part in that order.
 * readDraft and writeDraft tie this to the draft's file in the drafts folder, and writing goes
 * through saveFile. setDraftAside moves an unreadable draft out of the way.
 */
#include "core/draftfile.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/workfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <optional>

namespace lanqi {

namespace {

const QString &formatLine()
{
    static const QString line = QStringLiteral("LANQI-DRAFT 1");
    return line;
}
const QString &endLine()
{
    static const QString line = QStringLiteral("END");
    return line;
}

// A draft is a few kilobytes; anything far larger is no draft of ours.
constexpr qint64 MaxDraftBytes = 2 * MaxDataFileBytes;

// dataFileLines splits lines at CR, so CR and LF must not appear raw. A backslash is doubled so
// that unescaped can tell a typed "\n" from an escaped line break; for example, a, CR, LF, b
// becomes a\r\nb.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// The input is read as written by escaped. A lone backslash at the end, or a backslash before
// anything but \, r or n, gives nullopt, and parseDraftFile then reports the draft as damaged.
std::optional<QString> unescaped(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == line.size())
            return std::nullopt;
        switch (line.at(i).unicode()) {
        case u'\\': out += u'\\'; break;
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace

bool draftsEnabled() { return Settings::isOn(keys::Drafts); }

QByteArray draftFileBytes(const DraftFile &draft)
{
    QStringList lines{formatLine(), draft.id, draft.version, QString::number(draft.entries.size())};
    for (const QString &entry : draft.entries)
        lines << escaped(entry);
    lines << endLine();
    return dataFileBytes(lines);
}

DraftRead parseDraftFile(const QByteArray &bytes, const QString &id, const QString &version)
{
    DraftRead damaged{DraftStatus::Damaged, {}};
    const QStringList lines = dataFileLines(bytes);
    // Five lines is the least a draft can have: the format line, id, version, count and end line,
    // with no entries.
    if (lines.size() < 5 || lines.at(0) != formatLine())
        return damaged;
    if (lines.at(1) != id || lines.at(2) != version)
        return {DraftStatus::OtherVersion, {}};
    bool ok = false;
    // The count fixes the exact number of lines, so two entries need seven lines with END last. A
    // count that is no number or is negative makes the draft damaged.
    const qsizetype count = lines.at(3).toLongLong(&ok);
    // The CR LF after the end line is there too: a draft cut short after its
    // last entry is not taken for whole.
    if (!ok || count < 0 || lines.size() != count + 5 || lines.last() != endLine() || !bytes.endsWith("\r\n"))
        return damaged;
    DraftRead read{DraftStatus::Ok, {id, version, {}}};
    for (qsizetype i = 0; i < count; ++i) {
        const auto entry = unescaped(lines.at(4 + i));
        if (!entry)
            return damaged;
        read.draft.entries << *entry;
    }
    return read;
}

QString draftsFolder() { return WorkFolder::file(QStringLiteral("drafts")); }

QString draftPath(const QString &id) { return draftsFolder() + u'/' + id + QStringLiteral(".draft"); }

DraftRead readDraft(const QString &id, const QString &version)
{
    QFile file(draftPath(id));
    // A file that does not exist gives the default DraftRead, whose status is Missing.
    if (!file.exists())
        return {};
    // The size is checked before readAll, so an oversized file is never read whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDraftBytes)
        return {DraftStatus::Damaged, {}};
    return parseDraftFile(file.readAll(), id, version);
}

bool writeDraft(const DraftFile &draft, SaveError *error)
{
    QDir().mkpath(draftsFolder());
    return saveFile(draftPath(draft.id), draftFileBytes(draft), error);
}

void setDraftAside(const QString &id)
{
    const QString aside = draftsFolder() + u'/' + id + QStringLiteral(".ignored.draft");
    // QFile::rename does not replace an existing file, so an older aside copy is removed first.
    QFile::remove(aside);
    QFile::rename(draftPath(id), aside);
}

QString namesFingerprint(const QStringList &names)
{
    // The names are joined with LF, hashed with SHA-1, and the first 8 hex characters are kept.
    const QByteArray hash = QCryptographicHash::hash(names.join(u'\n').toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().left(8));
}

} // namespace lanqi
