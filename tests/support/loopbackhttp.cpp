/*
 * A small HTTP server for tests that listens on a free loopback port. Each connection gathers
 * bytes in socket properties until its headers are complete. The request is then parsed once and
 * recorded in requests. A route is chosen in this order: exact target, then path without query,
 * then the fallback, then a 404. answer() replies at once, after a timer, or not at all. A flood
 * body is fed by flood() each time bytesWritten fires, and m_answered counts requests per route
 * key across all connections.
 */
#include "support/loopbackhttp.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace lanqi::test {

namespace {
// Size of each filler write; flood keeps at most about two of these queued per socket.
constexpr qint64 FloodChunk = 64 * 1024;

// Statuses outside this list still go out with their number, e.g. "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

LoopbackHttp::LoopbackHttp()
{
    // Listening without a port lets the system pick a free one, which port() and url() read back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

LoopbackHttp::~LoopbackHttp()
{
    // Sockets are children of the server; they go with it.
    m_server.close();
}

QString LoopbackHttp::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LoopbackHttp::page(const QString &target, const QByteArray &body, const QByteArray &contentType)
{
    Route r;
    r.body = body;
    r.contentType = contentType;
    route(target, r);
}

QStringList LoopbackHttp::targets() const
{
    QStringList out;
    for (const auto &r : requests)
        out << r.target;
    return out;
}

void LoopbackHttp::onReadyRead(QTcpSocket *s)
{
    // Each readyRead adds to the bytes kept so far, until the blank line after the headers
    // arrives. The "seen" flag then makes each connection parsed and answered once, however many
    // more bytes come. A request body is never read.
    const QByteArray data = s->property("request").toByteArray() + s->readAll();
    s->setProperty("request", data);
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0 || s->property("seen").toBool())
        return;
    s->setProperty("seen", true);

    const QList<QByteArray> lines = data.left(end).split('\n');
    Request request;
    // The target is the second word of the request line: "GET /a?x=1 HTTP/1.1" gives "/a?x=1", and
    // a shorter line gives an empty target. Header names are lower-cased, and a repeated name
    // keeps its last value.
    request.target = QString::fromLatin1(lines.value(0).trimmed().split(' ').value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    requests << request;

    // A route for "/a?x=1" wins; otherwise the key becomes "/a", and that key is counted in
    // m_answered even when neither has a route.
    QString key = request.target;
    if (!m_routes.contains(key))
        key = key.section(u'?', 0, 0);
    Route r;
    if (m_routes.contains(key)) {
        r = m_routes.value(key);
    } else if (m_fallback) {
        r = *m_fallback;
    } else {
        r.status = 404;
        r.contentType = "text/plain";
        r.body = "not here";
    }
    // The count grows for every request on the key, answered or not: with answerCount 2, requests
    // with n 0 and 1 are answered and the third (n 2) hangs.
    const int n = m_answered[key]++;
    if (r.silent || (r.answerCount >= 0 && n >= r.answerCount))
        return; // the connection stays open and nothing comes
    if (r.delayMs > 0) {
        // The client may hang up during the delay and its socket delete itself. The route is
        // captured by value, so a later route() call cannot change an answer already pending.
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(r.delayMs, this, [this, guard, r] {
            if (guard)
                answer(guard, r);
        });
        return;
    }
    answer(s, r);
}

void LoopbackHttp::answer(QTcpSocket *s, const Route &r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    if (!r.contentType.isEmpty())
        head += "Content-Type: " + r.contentType + "\r\n";
    if (!r.location.isEmpty())
        head += "Location: " + r.location + "\r\n";
    for (const auto &[name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    // Without a Content-Length the flood body ends only when the connection closes. Each
    // bytesWritten refills the queue until the count runs out.
    if (r.floodBytes > 0) {
        if (r.announceLength)
            head += "Content-Length: " + QByteArray::number(r.floodBytes) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        s->setProperty("floodLeft", r.floodBytes);
        connect(s, &QTcpSocket::bytesWritten, this, [this, s] { flood(s); });
        flood(s);
        return;
    }
    // disconnectFromHost closes only after the queued head and body have been written.
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    s->write(head + r.body);
    s->disconnectFromHost();
}

void LoopbackHttp::flood(QTcpSocket *s)
{
    // A little at a time as the client takes it, so a huge body costs no memory here.
    qint64 left = s->property("floodLeft").toLongLong();
    if (left <= 0)
        return;
    // Tops the queue up to two chunks: with 200 KiB left and an empty queue, two 64 KiB writes
    // leave 72 KiB for later calls.
    while (left > 0 && s->bytesToWrite() < 2 * FloodChunk) {
        const qint64 n = qMin(left, FloodChunk);
        s->write(QByteArray(n, 'x'));
        left -= n;
    }
    s->setProperty("floodLeft", left);
    if (left == 0)
        s->disconnectFromHost();
}

// Binds a probe to a free loopback port and closes it at once, so the returned port has no
// listener.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString closedAddress(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(closedPort()).arg(path);
}

} // namespace lanqi::test
