/*
 * Serves the pages' asset-host files and template pictures from the program under its own
 * "lanqi-shop" scheme. The interceptor passes each http(s) request to localAddress, which may
 * rewrite it to a runtime address; that address's host (sample, assets, standin or drawn) tells
 * Handler how to answer, and Handler caches each answer by its full address. Requests that are not
 * rewritten and not to loopback go into one shared Traffic log, and may be blocked. The scheme is
 * registered as the unit loads, before any profile exists; installShopRuntime then puts the single
 * handler and interceptor on a profile.
 */
#include "render/shop_runtime.h"

#include "render/sample_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace lanqi {

namespace {

// Registration, handler installation and every runtime address all use this name, so they stay in
// step.
constexpr char SchemeName[] = "lanqi-shop";

QByteArray schemeName() { return QByteArray(SchemeName); }

// Pictures the built-in templates and materials name at fixed addresses.
// Their pages would fetch them from the platform however the form is filled,
// so with local assets the program draws them too.
struct StandIn {
    const char16_t *address;
    // standin answers for a null size are blankPng.
    DrawnPicture picture; // a null size: a transparent pixel
};

const QList<StandIn> &standIns()
{
    const QColor tag(0xE4, 0x39, 0x3C);
    // Built on the first call. A row's index becomes its standin address path, so moving rows
    // changes those addresses.
    static const QList<StandIn> table = {
        // What lazily loaded pictures show until the runtime puts in the real address.
        {u"https://assets.alicdn.com/kissy/1.0.0/build/imglazyload/spaceball.gif", {}},
        {u"https://img.alicdn.com/tps/i1/T1QAPJFc8eXXXXXXXX-85-85.gif", {}},
        {u"https://img.alicdn.com/tps/i2/T1yCxqXc8eXXb1upjX-85-85.gif", {}},
        // The group-buy block's price tag (white price on it) and its two badges.
        {u"https://img.alicdn.com/imgextra/i3/T1gbx6FhJdXXXXXXXX-243-200.png",
         {QSize(243, 200), QStringLiteral("243×200"), tag, Qt::white, {}}},
        {u"https://img.alicdn.com/imgextra/i2/T1s4V6FfVaXXXXXXXX-226-66.gif", samplePicture(QSize(226, 66))},
        {u"https://img.alicdn.com/imgextra/i4/T1NMF6FchbXXXXXXXX-240-65.gif",
         {QSize(240, 65), QStringLiteral("240×65"), tag, Qt::white, {}}},
        // The TOP9 materials as the module ships them.
        {keys::Top9LeftArrow.builtIn, {QSize(22, 84), QStringLiteral("<"), QColor(0xEE, 0xEE, 0xEE), Qt::darkGray, {}}},
        {keys::Top9RightArrow.builtIn,
         {QSize(22, 84), QStringLiteral(">"), QColor(0xEE, 0xEE, 0xEE), Qt::darkGray, {}}},
        {keys::Top9Cart.builtIn, samplePicture(QSize(55, 47))},
    };
    return table;
}

const QList<StandInResolver> &resolvers() { return lanqi::standIns(); }

// Compares the whole address text exactly, query included, so a pictured address with a query
// appended finds no row and gives -1.
int standInIndex(const QUrl &url)
{
    const QString address = url.toString();
    const auto &table = standIns();
    for (int i = 0; i < table.size(); ++i)
        if (address == QStringView(table.at(i).address))
            return i;
    return -1;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isAssetHost(const QUrl &url)
{
    // The built-in default host stays local even after the setting names another.
    return sameOrigin(url, QUrl(Settings::text(keys::AssetHost)))
           || sameOrigin(url, QUrl(keys::AssetHost.builtInDefault()));
}

bool isLoopback(const QUrl &url)
{
    static const QRegularExpression ipv4(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1")
           || ipv4.match(host).hasMatch();
}

QUrl runtimeUrl(const QString &host, const QString &path, const QString &query = QString())
{
    QUrl url;
    url.setScheme(QString::fromLatin1(SchemeName));
    url.setHost(host);
    url.setPath(path);
    // A null query sets none, so an asset address without a query gets none here.
    if (!query.isNull())
        url.setQuery(query);
    return url;
}

// Where the program answers the request itself; an invalid address when the
// request goes out as it is.
QUrl localAddress(const QUrl &url)
{
    if (const QSize size = sampleSize(url); size.isValid())
        return runtimeUrl(QStringLiteral("sample"), QStringLiteral("/%1x%2").arg(size.width()).arg(size.height()));
    // In remote mode only samples are rewritten; everything else goes out as it is.
    if (Settings::text(keys::PreviewAssets) == QLatin1String("remote"))
        return {};
    if (isAssetHost(url))
        return runtimeUrl(QStringLiteral("assets"), url.path(), url.query(QUrl::FullyEncoded));
    // Table rows are checked before the resolvers, so a row's address never reaches a resolver.
    if (const int i = standInIndex(url); i >= 0)
        return runtimeUrl(QStringLiteral("standin"), QStringLiteral("/%1").arg(i));
    // The resolver's position is the path. The original address travels percent-encoded in "u", so
    // Handler can rebuild it and ask the same resolver again.
    for (int j = 0; j < resolvers().size(); ++j)
        if (resolvers().at(j)(url))
            return runtimeUrl(QStringLiteral("drawn"), QStringLiteral("/%1").arg(j),
                              QStringLiteral("u=") + QString::fromLatin1(QUrl::toPercentEncoding(url.toString())));
    return {};
}

struct Traffic {
    // The oldest request is first.
    QList<QUrl> outside;
    bool blocked = false;
};

Traffic &traffic()
{
    static Traffic t;
    return t;
}

class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // Other schemes, this program's own included, pass untouched, so a redirected request is
        // never intercepted a second time.
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            return;
        if (const QUrl local = localAddress(url); local.isValid()) {
            info.redirect(local);
            return;
        }
        // Loopback requests are neither logged nor blocked.
        if (isLoopback(url))
            return;
        Traffic &t = traffic();
        // The log is capped at 1000 entries by dropping the oldest.
        if (t.outside.size() >= 1000)
            t.outside.removeFirst();
        t.outside.append(url);
        // The request is logged before it is blocked, so blocked requests still appear in
        // outsideRequests.
        if (t.blocked)
            info.block(true);
    }
};

// The runtime's own files under the names the shop pages load them by. The
// asset host's other files are answered empty, so no page waits on them.
QStringList runtimeFiles(const QString &fileName)
{
    // Minified and plain names give the same file.
    if (fileName == QLatin1String("global-min.css") || fileName == QLatin1String("global.css"))
        return {QStringLiteral(":/runtime/base.css")};
    if (fileName == QLatin1String("layout-min.css") || fileName == QLatin1String("layout.css"))
        return {QStringLiteral(":/runtime/shop.css")};
    // The seed script is answered with two scripts joined in this order.
    if (fileName == QLatin1String("seed-min.js") || fileName == QLatin1String("seed.js"))
        return {QStringLiteral(":/runtime/kit.js"), QStringLiteral(":/runtime/widgets.js")};
    return {};
}

// A resource that cannot be opened adds nothing rather than failing the answer.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray mimeFor(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".css")))
        return "text/css";
    if (fileName.endsWith(QLatin1String(".js")))
        return "application/javascript";
    return {};
}

// An asset host address, possibly a combined one: "/dir/??a.css,b/c.css"
// asks for dir/a.css and dir/b/c.css in one answer, in that order.
void answerAsset(const QUrl &url, QByteArray *mime, QByteArray *body)
{
    QStringList files;
    const QString query = url.query(QUrl::FullyDecoded);
    if (query.startsWith(u'?')) {
        for (const QString &part : query.mid(1).split(u','))
            files << url.path() + part.section(u'?', 0, 0);
    } else {
        files << url.path();
    }
    // Only the first file decides the type, so a combined list is typed as its first entry.
    const QString first = files.value(0).section(u'/', -1);
    *mime = mimeFor(first);
    if (mime->isEmpty()) {
        // Pictures the shop's stylesheets would name: nothing to show.
        *mime = "image/png";
        *body = blankPng();
        return;
    }
    // Only base names are matched. A stylesheet the runtime lacks adds no bytes, so it can be
    // answered empty under text/css. A newline follows each file.
    for (const QString &f : files)
        for (const QString &local : runtimeFiles(f.section(u'/', -1)))
            *body += resourceBytes(local) + '\n';
}

class Handler : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const QString key = url.toString();
        // The full runtime address is the key. Failed answers are never stored. Once more than 200
        // entries exist, the whole cache is emptied before the next insert.
        auto cached = m_cache.constFind(key);
        if (cached == m_cache.constEnd()) {
            QByteArray mime, body;
            if (!answer(url, &mime, &body)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            // Pictures are drawn once; a page asks for few distinct ones.
            if (m_cache.size() > 200)
                m_cache.clear();
            cached = m_cache.insert(key, {mime, body});
        }
        // The buffer is parented to the job, so it is freed with the job.
        auto *buffer = new QBuffer(job);
        buffer->setData(cached->second);
        buffer->open(QIODevice::ReadOnly);
        job->reply(cached->first, buffer);
    }

private:
    static bool answer(const QUrl &url, QByteArray *mime, QByteArray *body)
    {
        const QString host = url.host();
        if (host == QLatin1String("assets")) {
            answerAsset(url, mime, body);
            return true;
        }
        *mime = "image/png";
        if (host == QLatin1String("sample")) {
            // "/300x200" splits into "300" and "200". Anything else, a zero edge, or an edge above
            // MaxDrawnEdge fails the request as not found.
            const QStringList size = url.path().mid(1).split(u'x');
            const int w = size.value(0).toInt(), h = size.value(1).toInt();
            if (size.size() != 2 || w < 1 || h < 1 || w > MaxDrawnEdge || h > MaxDrawnEdge)
                return false;
            *body = pngBytes(drawPicture(samplePicture(QSize(w, h))));
            return true;
        }
        if (host == QLatin1String("drawn")) {
            bool ok = false;
            // toInt's flag rejects a path that is not a number; the bound check rejects an index
            // that no resolver has.
            const int j = url.path().mid(1).toInt(&ok);
            if (!ok || j < 0 || j >= resolvers().size())
                return false;
            // The "u" item is read still encoded and decoded once, which undoes toPercentEncoding
            // in localAddress.
            const QString original = QUrl::fromPercentEncoding(
                QUrlQuery(url).queryItemValue(QStringLiteral("u"), QUrl::FullyEncoded).toLatin1());
            // A resolver that no longer recognises the address gives no picture, and the request
            // fails.
            const auto picture = resolvers().at(j)(QUrl(original));
            if (!picture)
                return false;
            *body = pngBytes(drawPicture(*picture));
            return true;
        }
        if (host == QLatin1String("standin")) {
            bool ok = false;
            const int i = url.path().mid(1).toInt(&ok);
            if (!ok || i < 0 || i >= standIns().size())
                return false;
            const DrawnPicture &picture = standIns().at(i).picture;
            *body = picture.size.isValid() ? pngBytes(drawPicture(picture)) : blankPng();
            return true;
        }
        // An unknown host fails as not found.
        return false;
    }

    // Each entry holds the content type first and the body second.
    QHash<QString, std::pair<QByteArray, QByteArray>> m_cache;
};

// Both live as long as the program: profiles keep pointers to them to the end.
Interceptor *interceptor()
{
    static auto *i = new Interceptor;
    return i;
}

Handler *handler()
{
    static auto *h = new Handler;
    return h;
}

// Static initialisation registers the scheme at load. installShopRuntime names this constant so it
// stays referenced.
const bool registeredAtLoad = (registerShopRuntimeScheme(), true);

} // namespace

void registerShopRuntimeScheme()
{
    // The flag makes later calls do nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(schemeName());
    // Host syntax keeps the host part that Handler dispatches on.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Pages are local files that also load from the web; the scheme stands
    // in for a secure web host, so it must count as one for both.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void installShopRuntime(QWebEngineProfile *profile)
{
    if (!profile)
        return;
    Q_UNUSED(registeredAtLoad);
    // The shared handler is installed only when the profile has none for this scheme.
    if (!profile->urlSchemeHandler(schemeName()))
        profile->installUrlSchemeHandler(schemeName(), handler());
    // Setting the same interceptor again is harmless, but it replaces any other interceptor the
    // profile had.
    profile->setUrlRequestInterceptor(interceptor());
}

QWebEngineProfile *shopProfile()
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    installShopRuntime(profile);
    return profile;
}

// Returns a copy of the log, oldest first.
QList<QUrl> outsideRequests() { return traffic().outside; }

// Clears only the log; the blocking flag stays as it was.
void clearOutsideRequests() { traffic().outside.clear(); }

void setOutsideRequestsBlocked(bool blocked) { traffic().blocked = blocked; }

} // namespace lanqi
