#pragma once
// Saving what an address holds into a file, without any window: the transfer
// streams into a file written aside, which replaces the target only when the
// whole body was written and committed. A failed transfer or a full disk
// leaves a file that stood there before untouched.
#include "core/savefile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkReply;

namespace lanqi {

class Download : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Saved, NetworkFailed, WriteFailed };
    Q_ENUM(Outcome)

    // A server that stops sending for this long is given up on.
    static constexpr int StallTimeoutMs = 60000;

    Download(const QUrl &url, const QString &path, QObject *parent = nullptr);
    ~Download() override; // a transfer still running stops; the target is left as it was

    // Opens the file aside and starts the request; false (nothing requested)
    // when the file cannot be written. Then finished() comes exactly once.
    bool start();
    bool isRunning() const { return !m_reply.isNull(); }

    QUrl url() const { return m_url; }
    QString path() const { return m_path; }
    // Why the transfer failed, for the message (a network failure's reason).
    QString reason() const { return m_reason; }

Q_SIGNALS:
    void progress(qint64 received, qint64 total); // total -1 when unknown
    void finished(lanqi::Download::Outcome outcome);

private:
    bool writeAvailable();
    void onFinished();
    void end(Outcome outcome);

    QUrl m_url;
    QString m_path;
    QString m_reason;
    std::unique_ptr<FileSaver> m_file;
    QPointer<QNetworkReply> m_reply; // gone with the network manager at the latest
    bool m_writeFailed = false;
};

} // namespace lanqi
