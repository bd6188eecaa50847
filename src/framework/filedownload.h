#pragma once
// Saving a file behind an address, as a browser's download dialog would: the
// user picks where it goes, the transfer runs in the background while its
// button shows the progress, and a message says how it ended. The transfer
// itself is the window-free Download; this is its button and dialogs.
#include "net/download.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QPushButton;

namespace lanqi {

class FileDownload : public QObject {
    Q_OBJECT
public:
    // Asks where to save (proposing the address's own file name), then starts
    // the transfer. The download belongs to the button, which cannot be pressed
    // again until it ends. Null when the user cancelled or the chosen file
    // cannot be written (that is reported).
    static FileDownload *start(const QUrl &url, QPushButton *button);
    ~FileDownload() override;

    QString path() const;

Q_SIGNALS:
    void finished(bool ok);

private:
    FileDownload(QPushButton *button, Download *transfer);
    void showProgress(qint64 received, qint64 total);
    void onFinished(Download::Outcome outcome);
    void end(bool ok, const QString &message, const QString &title);

    QPointer<QPushButton> m_button;
    QString m_caption;
    Download *m_transfer;
};

// The name a download proposes: the last segment of the address's path.
QString proposedFileName(const QUrl &url);

} // namespace lanqi
