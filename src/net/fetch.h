#pragma once
// Every request of the program goes through one network manager and this
// fetch: asynchronous, never served from a cache, with a redirect limit, a body
// size cap and an overall time limit, so no page can freeze the window or eat
// the memory.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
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
    // Redirects lead only to this domain or names under it ("taobao.com" takes
    // "item.taobao.com", not "nottaobao.com"); empty: to any host.
    QString redirectDomain;
};

struct FetchResult {
    QUrl url;        // where the body came from, after redirects
    int status = 0;  // the HTTP status; 0 when no answer came
    QByteArray body; // empty unless ok()
    // The charset the response declares: its Content-Type header, or else a
    // <meta> near the start of the body; lower case, empty when none.
    QString charset;
    QString error; // why the page was not fetched, in words for the user; empty on success
    bool ok() const { return error.isEmpty(); }
};

// One GET. Finishes exactly once, with finished(), unless cancelled or
// destroyed first; a status of 400 or above is a failure like a broken
// connection. Redirects are checked one by one: a loop, a step from https
// down to http, one past the limit or out of the allowed domain ends the
// fetch with its own reason.
class Fetch : public QObject {
    Q_OBJECT
public:
    Fetch(const QUrl &url, const FetchOptions &options = {}, QObject *parent = nullptr);
    ~Fetch() override; // a request still running is dropped quietly
    // Drops the request; finished() is not emitted.
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void finished(const lanqi::FetchResult &result);

private:
    void request(const QUrl &url);
    void follow(const QUrl &target);
    void onMetaData();
    void onReadyRead();
    bool takeBody();
    void onFinished();
    void giveUp(const QString &reason);
    void finish(const QString &error);
    void release();
    void dropReply();

    FetchOptions m_options;
    FetchResult m_result;
    QList<QUrl> m_visited; // the address asked for and every redirect taken
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
};

// A fetch owned by `context`: `done` runs once with the result, unless the
// context is destroyed or the fetch cancelled first. The fetch deletes itself
// after `done`.
Fetch *fetchPage(const QUrl &url, QObject *context, std::function<void(const FetchResult &)> done,
                 const FetchOptions &options = {});

// The page text as the shop pages have always been read: a GET sending the
// header Content-Type "text/XML", the body decoded by bytes2BSTR; any failure
// gives the empty text, which callers take as "not fetched", and the result
// says why.
Fetch *viewSource(const QUrl &url, QObject *context,
                  std::function<void(const QString &text, const FetchResult &result)> done,
                  const FetchOptions &options = {});

// A short Chinese reason for a failed request, for messages to the user.
QString networkReason(QNetworkReply *reply);

// The reasons a fetch gives, each a line of its own under the message of the
// feature that fetched.
namespace reason {
QString tooLarge(qint64 maxBytes);   // "页面太大（超过 8 MB），没有读取"
QString httpStatus(int status);      // "服务器返回错误（HTTP 500）"
QString timedOut(int ms);            // "服务器在 10 秒内没有回应"
QString redirectLoop();              // "页面转向形成了循环"
QString tooManyRedirects(int limit); // "页面转向次数太多（超过 5 次）"
QString redirectElsewhere(const QString &host);
QString refused();   // "服务器拒绝连接"
QString emptyPage(); // "服务器返回的页面是空的"
} // namespace reason

// "10", "1.5", "0.4": milliseconds as seconds for a message.
QString secondsText(int ms);

} // namespace lanqi
