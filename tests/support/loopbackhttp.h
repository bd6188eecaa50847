#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that fetch pages: each path
// answers as its route says (a page, a status, a redirect, a flood of bytes,
// a late answer or none at all), anything else is a 404, and every request is
// recorded. No test reaches past this machine.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace lanqi::test {

class LoopbackHttp : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray contentType = "text/html"; // empty: no Content-Type header
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // further response headers
        QByteArray location;                          // sent as Location (give a 3xx status)
        bool silent = false;                          // reads the request and never answers
        int answerCount = -1;                         // answers this many requests, then is silent; -1 always answers
        int delayMs = 0;                              // answers this late
        qint64 floodBytes = 0;                        // a body of this many filler bytes, sent as the client reads
        bool announceLength = true;                   // Content-Length of the flood
    };
    struct Request {
        QString target;                        // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LoopbackHttp();
    ~LoopbackHttp() override;
    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:PORT" followed by the path.
    QString url(const QString &path) const;

    // A target with a query matches its own route first, then its path's.
    void route(const QString &target, const Route &route) { m_routes.insert(target, route); }
    void page(const QString &target, const QByteArray &body, const QByteArray &contentType = "text/html");
    // How every target without a route of its own is answered (default: 404).
    void fallback(const Route &route) { m_fallback = route; }

    QList<Request> requests;
    QStringList targets() const;

private:
    void onReadyRead(QTcpSocket *s);
    void answer(QTcpSocket *s, const Route &r);
    void flood(QTcpSocket *s);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    std::optional<Route> m_fallback;
    QHash<QString, int> m_answered;
};

// A loopback port that was free a moment ago and is closed now: a connection
// there is refused. closedAddress gives "http://127.0.0.1:PORT" and the path.
quint16 closedPort();
QString closedAddress(const QString &path);

} // namespace lanqi::test
