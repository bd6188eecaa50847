#pragma once
// Every request of the program goes through one network manager and this
// fetch: asynchronous, never served from a cache, with a redirect limit, a body
// size cap and an overall time limit, so no page can freeze the window or eat
// the memory.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace lanqi {

// The manager of the whole program, made on first use (on the main thread) and
// gone with the application object. It has no cache.
QNetworkAccessManager *networkManager();

struct FetchOptions {
    QList<std::pair<QByteArray, QByteArray>> headers;
    qint64 maxBytes = 8 * 1024 * 1024;
    int maxRedirects = 5;
    int timeoutMs = 30000; // the whole request; 0 for no limit
};

struct FetchResult {
    QUrl url;        // where the body came from, after redirects
    int status = 0;  // the HTTP status; 0 when no answer came
    QByteArray body; // empty unless ok()
    // The charset the response declares: its Content-Type header, or else a
    // <meta> near the start of the body; lower case, empty when none.
    QString charset;
    QString error; // why the page was not fetched; empty on success
    bool ok() const { return error.isEmpty(); }
};

// One GET. Finishes exactly once, with finished(), unless cancelled or
// destroyed first; a status of 400 or above is a failure like a broken
// connection.
class Fetch : public QObject {
    Q_OBJECT
public:
    Fetch(const QUrl &url, const FetchOptions &options = {}, QObject *parent = nullptr);
    ~Fetch() override; // a request still running is dropped quietly
    // Drops the request; finished() is not emitted.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

Q_SIGNALS:
    void finished(const lanqi::FetchResult &result);

private:
    void onMetaData();
    void onReadyRead();
    bool takeBody();
    void onFinished();
    void giveUp(const QString &reason);
    void finish(const QString &error);
    void release();

    FetchOptions m_options;
    FetchResult m_result;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_timer = nullptr;
};

// A fetch owned by `context`: `done` runs once with the result, unless the
// context is destroyed or the fetch cancelled first. The fetch deletes itself
// after `done`.
Fetch *fetchPage(const QUrl &url, QObject *context, std::function<void(const FetchResult &)> done,
                 const FetchOptions &options = {});

// The page text as the shop pages have always been read: a GET sending the
// header Content-Type "text/XML", the body decoded by bytes2BSTR; any failure
// gives the empty text, which callers take as "not fetched".
Fetch *viewSource(const QUrl &url, QObject *context, std::function<void(const QString &)> done,
                  const FetchOptions &options = {});

// A short Chinese reason for a failed request, for messages to the user.
QString networkReason(QNetworkReply *reply);

} // namespace lanqi
