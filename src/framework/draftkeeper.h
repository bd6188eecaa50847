#pragma once
// Keeps a page's draft in the work folder: written through the safe writer a
// short pause after the last change (never on every keystroke), and once
// more when the program quits. Only pages that were built keep drafts; the
// draft of a page not built this run stays as it was.
#include "core/draftfile.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <functional>

namespace lanqi {

class DraftKeeper : public QObject {
    Q_OBJECT
public:
    // entries gives what the page holds now.
    DraftKeeper(const QString &id, const QString &version, std::function<QStringList()> entries,
                QObject *parent = nullptr);

    static constexpr int PauseMs = 1500;
    // Typing that never pauses is written this long after its first change.
    static constexpr int MaxWaitMs = 10000;

    // The draft an earlier run kept; one that cannot be read is set aside.
    DraftRead readStored();
    // The page changed: the draft is written once changes pause.
    void changed();
    bool pending() const { return m_pause.isActive(); }
    // Writes a pending draft at once.
    void flush();

Q_SIGNALS:
    // A draft could not be written, and why.
    void writeFailed(const QString &message);

private:
    void write();

    QString m_id;
    QString m_version;
    std::function<QStringList()> m_entries;
    QTimer m_pause;
    QElapsedTimer m_waiting; // since the first change not yet written
    QStringList m_written;
    bool m_known = false; // m_written holds what the file holds
};

// The quiet line on a page about its draft.
class DraftNote : public QLabel {
    Q_OBJECT
public:
    explicit DraftNote(QWidget *parent = nullptr);

    static QString restoredText(); // the note as it reads, without its link
    void showRestored();
    void showUnread(DraftStatus status);
    void showWriteFailed(const QString &message);

Q_SIGNALS:
    // "撤销恢复": the page puts its start values back.
    void undoRestore();
};

} // namespace lanqi
