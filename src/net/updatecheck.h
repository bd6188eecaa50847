#pragma once
// The update check: reads the maker's news page, looks among its links for an
// archive of this program with a newer version, and says which of four ways
// the check ended. The window side shows the messages, asks the question and
// starts the download; this part has no window.
#include "core/settings.h"
#include "core/updatelinks.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace lanqi {

class Fetch;

namespace keys {
// The product name an archive link on the news page carries before its
// version ("…/岚栖淘宝装修助手1.0.7.rar").
inline constexpr SettingKey UpdateProductName{"update/productName", u"岚栖淘宝装修助手"};
// Milliseconds before a news page that does not answer counts as unreachable.
inline constexpr SettingKey UpdateTimeoutMs{"update/timeoutMs", u"15000"};
} // namespace keys

inline constexpr const char16_t *UpToDateMessage = u"已经是最新版本了哦！"; // title "恭喜"
inline constexpr const char16_t *UpToDateTitle = u"恭喜";
inline constexpr const char16_t *NoUpdateMessage = u"暂无可更新版本！"; // title "提示！"
inline constexpr const char16_t *NoUpdateTitle = u"提示！";
inline constexpr const char16_t *ConnectionFailedMessage = u"连接服务器失败，请检查网络或稍候再试！";
inline constexpr const char16_t *ConnectionFailedTitle = u"提示!"; // with a warning icon, as it always was
inline constexpr const char16_t *NewVersionTitle = u"恭喜！";      // Yes / No
inline constexpr const char16_t *CheckingCaption = u"正在检查";
inline constexpr const char16_t *CheckCaption = u"检查更新";

// "  发现新版本，是否下载？", a blank line, the running version, a blank line and
// the offered one, each line ended by CR LF as the question was always laid out.
QString newVersionQuestion(const QString &running, const QString &offered);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts a check of the news page (the setting web/newsPage when none is
    // given). While a check runs a second start does nothing and returns
    // false: the button and the link label cannot run two at once.
    bool start(const QUrl &newsPage = QUrl());
    void cancel(); // drops a running check; nothing is reported
    bool isRunning() const;

    // What the last check found, for a look behind the outcome.
    QString pageText() const { return m_page; }
    QStringList links() const { return m_links; }
    std::optional<ArchiveOffer> offer() const { return m_offer; }

    static QString runningVersion() { return lanqi::runningVersion(); }

Q_SIGNALS:
    // The page text as fetched; a copy is also kept in the work folder as
    // "www1.htm".
    void pageFetched(const QString &text);
    // Exactly one of these four ends each check, followed by finished().
    void upToDate(const QString &running, const QString &offered);
    void newerOffered(const QString &running, const QString &offered, const QUrl &archive);
    void noArchive();
    void connectionFailed();
    void finished();

private:
    void onPage(const QString &text);

    QUrl m_address;
    QString m_page;
    QStringList m_links;
    std::optional<ArchiveOffer> m_offer;
    QPointer<Fetch> m_fetch;
};

} // namespace lanqi
