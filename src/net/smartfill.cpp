#include "net/smartfill.h"

#include "core/textcodec.h"
#include "net/fetch.h"

#include <QTimer>

namespace lanqi {

QString itemAddressRefusal(const QString &address)
{
    const QString domain = Settings::text(keys::MarketDomain);
    if (!address.contains(domain))
        return QString::fromUtf16(NotMarketplaceMessage);
    if (!address.contains(QLatin1String("id=")))
        return QString::fromUtf16(NoItemIdMessage);
    return {};
}

ItemMarkers itemMarkers()
{
    return {{Settings::text(keys::PictureStart), Settings::text(keys::PictureEnd)},
            {Settings::text(keys::PriceStart), Settings::text(keys::PriceEnd)},
            {Settings::text(keys::TitleStart), Settings::text(keys::TitleEnd)}};
}

SmartFill::SmartFill(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("Timer4")); // the failure timer
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SmartFill::onTimeout);
}

SmartFill::~SmartFill() { cancel(); }

QString fillFailure(const QString &reason) { return QString::fromUtf16(FillFailedMessage) + u'\n' + reason; }

namespace {
FetchOptions fillOptions()
{
    FetchOptions options;
    options.timeoutMs = 0; // the failure timer is the limit
    // An item page that sends the fill elsewhere is not followed out of the
    // marketplace: what another site shows would land in the form.
    options.redirectDomain = Settings::text(keys::MarketDomain);
    return options;
}
} // namespace

QString SmartFill::start(const QString &address)
{
    cancel();
    m_page.clear();
    m_failure.clear();
    if (QString refusal = itemAddressRefusal(address); !refusal.isEmpty())
        return refusal;
    bool ok = false;
    const int timeoutMs = Settings::text(keys::SmartFillTimeoutMs).toInt(&ok);
    m_running = true;
    m_url = QUrl(address);
    m_timer->start(ok && timeoutMs > 0 ? timeoutMs : 10000);
    m_fetch = viewSource(
        m_url, this, [this](const QString &text, const FetchResult &r) { onFirstPage(text, r); }, fillOptions());
    return {};
}

void SmartFill::cancel()
{
    dropFetch();
    m_timer->stop();
    m_running = false;
}

void SmartFill::dropFetch()
{
    if (m_fetch) {
        m_fetch->cancel();
        m_fetch->deleteLater();
    }
    m_fetch = nullptr;
}

void SmartFill::onFirstPage(const QString &text, const FetchResult &result)
{
    m_fetch = nullptr; // finished; it deletes itself
    // Nothing came: the failure timer reports it, with the reason kept here.
    if (text.isEmpty()) {
        m_failure = result.ok() ? reason::emptyPage() : result.error;
        return;
    }
    m_page = text;
    // The same page once more, read by the charset it declares; if that fails
    // the GBK reading stands.
    m_fetch = fetchPage(
        m_url, this,
        [this](const FetchResult &r) {
            m_fetch = nullptr;
            if (r.ok())
                if (const auto text = decodeCharset(r.body, r.charset))
                    m_page = *text;
            finish();
        },
        fillOptions());
}

void SmartFill::onTimeout()
{
    dropFetch();
    // The page came but its second reading did not: that reading is optional.
    if (!m_page.isEmpty()) {
        finish();
        return;
    }
    m_running = false;
    Q_EMIT failed(fillFailure(m_failure.isEmpty() ? reason::timedOut(m_timer->interval()) : m_failure));
}

void SmartFill::finish()
{
    m_timer->stop();
    m_running = false;
    Q_EMIT filled(cutItemPage(m_page, itemMarkers()));
}

} // namespace lanqi
