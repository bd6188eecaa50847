#include "net/download.h"

#include "net/fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace lanqi {

Download::Download(const QUrl &url, const QString &path, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_path(path)
{ }

Download::~Download()
{
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // The file aside goes uncommitted: the target stays as it was.
}

bool Download::start()
{
    if (m_reply || m_file)
        return false;
    m_file = std::make_unique<FileSaver>(m_path);
    if (!m_file->open()) {
        m_reason = m_file->errorString();
        m_file.reset();
        return false;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = networkManager()->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::writeAvailable);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Download::progress);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
    return true;
}

bool Download::writeAvailable()
{
    if (m_writeFailed || !m_reply)
        return false;
    const QByteArray data = m_reply->readAll();
    // Every chunk is checked as it goes, so a full disk stops the transfer at
    // once instead of surfacing only at the end.
    if (!m_file->write(data)) {
        m_writeFailed = true;
        m_reason = m_file->errorString();
        m_reply->abort(); // finishes the reply, which ends the download
        return false;
    }
    return true;
}

void Download::onFinished()
{
    writeAvailable();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_writeFailed) {
        end(Outcome::WriteFailed);
    } else if (reply->error() != QNetworkReply::NoError || status >= 400) {
        m_reason = networkReason(reply);
        end(Outcome::NetworkFailed);
    } else if (!m_file->commit()) {
        m_reason = m_file->errorString();
        end(Outcome::WriteFailed);
    } else {
        end(Outcome::Saved);
    }
}

void Download::end(Outcome outcome)
{
    m_file.reset(); // uncommitted unless saved: the file aside is removed
    Q_EMIT finished(outcome);
}

} // namespace lanqi
