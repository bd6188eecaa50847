/*
 * Saves a page's entries as a draft after a delay, and shows a note about that draft.
 * DraftKeeper's changed() restarts a single-shot pause timer whose timeout calls write(). flush()
 * runs a pending write at once, and it also runs when the application quits. write() asks the
 * entries callback for what the page holds now. m_written and m_known are set by readStored() or
 * by a successful write, and they let write() skip a draft that has not changed. DraftNote is a
 * hidden label that a page shows for a restored, unread or unwritable draft.
 */
#include "framework/draftkeeper.h"

#include "core/savefile.h"

#include <QCoreApplication>

namespace lanqi {

DraftKeeper::DraftKeeper(const QString &id, const QString &version, std::function<QStringList()> entries,
                         QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_version(version)
    , m_entries(std::move(entries))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DraftKeeper::write);
    // Quitting never asks: what is pending is written.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DraftKeeper::flush);
}

DraftRead DraftKeeper::readStored()
{
    DraftRead read = readDraft(m_id, m_version);
    if (read.status == DraftStatus::Ok) {
        // A draft read back counts as already written, so a first write() with unchanged entries
        // touches nothing.
        m_written = read.draft.entries;
        m_known = true;
    } else if (read.status != DraftStatus::Missing) {
        // A draft that exists but cannot be used is moved aside; a missing one has nothing to
        // move.
        setDraftAside(m_id);
    }
    return read;
}

void DraftKeeper::changed()
{
    // m_waiting restarts only at the first change of a burst and keeps counting while the pause
    // runs. Example: with a change every second from t=0, the 1500 ms pause is restarted until
    // t=10 s; from then it is not restarted, and the one started at t=9 s fires at 10.5 s.
    if (!m_pause.isActive())
        m_waiting.start();
    // Each change puts the write off until typing pauses, but not for ever.
    if (m_waiting.elapsed() < MaxWaitMs)
        m_pause.start();
}

void DraftKeeper::flush()
{
    // Only a write that is still waiting runs here, so quitting with nothing pending writes
    // nothing.
    if (m_pause.isActive()) {
        m_pause.stop();
        write();
    }
}

void DraftKeeper::write()
{
    const QStringList entries = m_entries();
    // Once the file's contents are known, identical entries skip the disk.
    if (m_known && entries == m_written)
        return;
    SaveError error;
    // On failure m_written and m_known stay as they were, so a later attempt tries the whole write
    // again.
    if (!writeDraft({m_id, m_version, entries}, &error)) {
        Q_EMIT writeFailed(saveFailureMessage(QStringLiteral("无法保存填写草稿：") + draftPath(m_id), error));
        return;
    }
    m_written = entries;
    m_known = true;
}

DraftNote::DraftNote(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("draftNote"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    hide();
    // Following the link hides the note before the page is told to undo the restore.
    connect(this, &QLabel::linkActivated, this, [this] {
        hide();
        Q_EMIT undoRestore();
    });
}

QString DraftNote::restoredText() { return QStringLiteral("已恢复上次未保存的填写（撤销恢复）"); }

void DraftNote::showRestored()
{
    setText(QStringLiteral("已恢复上次未保存的填写（<a href=\"undo\">撤销恢复</a>）"));
    setToolTip(QStringLiteral("点“撤销恢复”换回初始内容；也可以按 Ctrl+Z 逐步撤销。"));
    show();
}

void DraftNote::showUnread(DraftStatus status)
{
    setText(status == DraftStatus::OtherVersion ? QStringLiteral("上次未保存的填写来自其他版本，没有恢复。")
                                                : QStringLiteral("上次未保存的填写已损坏，没有恢复。"));
    setToolTip(QString());
    show();
}

void DraftNote::showWriteFailed(const QString &message)
{
    // The label renders rich text, so the message is escaped first and its line breaks become
    // <br>.
    setText(message.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    setToolTip(QString());
    show();
}

} // namespace lanqi
