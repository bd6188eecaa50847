#pragma once
// Smart fill: reading an item page's main picture, price and title for the
// package module. The address is checked first (each refusal has its message
// and nothing is fetched); then the page is fetched twice, once read as GBK
// and once by the charset it declares, and the three fields are cut out
// between fixed markers. Redirects are followed only within the marketplace's
// domain. A failure timer gives up on a page that does not come, saying why;
// whatever arrives after that is dropped.
#include "core/itempage.h"
#include "core/settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTimer;

namespace lanqi {

class Fetch;
struct FetchResult;

namespace keys {
// Only item addresses of the Taobao marketplace are filled, found by this
// text in the address (Tmall shops are refused); a redirect is followed only
// to this domain or a name under it.
inline constexpr SettingKey MarketDomain{"smartFill/marketDomain", u"taobao.com"};
// The markers around the fields on an item page; they live here so they can
// follow the page's markup without a new release.
inline constexpr SettingKey PictureStart{"smartFill/pictureStart", u"<img id=\"J_ImgBooth\" data-src=\""};
inline constexpr SettingKey PictureEnd{"smartFill/pictureEnd", u"\"  data-hasZoom=\"700\" />"};
inline constexpr SettingKey PriceStart{"smartFill/priceStart", u"<em class=\"tb-rmb-num\">"};
inline constexpr SettingKey PriceEnd{"smartFill/priceEnd", u"</em></strong>"};
inline constexpr SettingKey TitleStart{"smartFill/titleStart", u"<title>"};
inline constexpr SettingKey TitleEnd{"smartFill/titleEnd", u"-淘宝网</title>"};
// Milliseconds from the start of a fill to its failure message.
inline constexpr SettingKey SmartFillTimeoutMs{"smartFill/failureMs", u"10000"};
} // namespace keys

// Messages of the fill, all shown with the title "提示！".
inline constexpr const char16_t *NotMarketplaceMessage = u"目前只支持C店，请重新填写宝贝地址！";
inline constexpr const char16_t *NoItemIdMessage = u"你输入的地址有错！";
inline constexpr const char16_t *FillFailedMessage = u"填写失败，请检查网络是否正常！";
inline constexpr const char16_t *SmartFillTitle = u"提示！";

// FillFailedMessage with the reason on a line of its own.
QString fillFailure(const QString &reason);

// The refusal of an item address, or the empty text when it may be fetched.
QString itemAddressRefusal(const QString &address);

ItemMarkers itemMarkers(); // from the settings

class SmartFill : public QObject {
    Q_OBJECT
public:
    explicit SmartFill(QObject *parent = nullptr);
    ~SmartFill() override; // a fill still running is dropped

    // Refused addresses return their message and start nothing. Otherwise the
    // empty text: a fill still running is dropped (it reports nothing) and a
    // new one starts, ending in filled() or failed().
    QString start(const QString &address);
    void cancel();
    bool isRunning() const { return m_running; }

    // The page text the fields were cut from (the work box).
    QString pageText() const { return m_page; }

Q_SIGNALS:
    // Fields whose start marker the page lacks are absent.
    void filled(const lanqi::ItemFields &fields);
    // When the failure timer fires before a page came: FillFailedMessage and,
    // on a second line, why (the request's own failure, or the time-out).
    void failed(const QString &message);

private:
    void onFirstPage(const QString &text, const FetchResult &result);
    void onTimeout();
    void finish();
    void dropFetch();

    QUrl m_url;
    QString m_page;
    QString m_failure; // why the first reading failed, for the timer to tell
    bool m_running = false;
    QPointer<Fetch> m_fetch;
    QTimer *m_timer;
};

} // namespace lanqi
