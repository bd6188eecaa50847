#pragma once
// The update check: reads the maker's news page, looks among its links for an
// archive of this program with a newer version, and says which of four ways
// the check ended. The page is capped in size, its links are searched on a
// worker thread, and one deadline covers both. The window side shows the
// messages, asks the question and starts the download; this part has no
// window.
#include "core/settings.h"
#include "core/updatelinks.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QTimer;

namespace lanqi {

class Fetch;
struct FetchResult;

namespace keys {
// The product name an archive link on the news page carries before its
// version ("…/岚栖淘宝装修助手1.0.7.rar").
inline constexpr SettingKey UpdateProductName{"update/productName", u"岚栖淘宝装修助手"};
// Milliseconds the whole check may take, the page and the search of its links.
inline constexpr SettingKey UpdateTimeoutMs{"update/timeoutMs", u"15000"};
} // namespace keys

// The news page is a short page of announcements; anything larger is not it.
inline constexpr qint64 NewsPageMaxBytes = 2 * 1024 * 1024;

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

// ConnectionFailedMessage with the reason on a line of its own.
QString connectionFailure(const QString &reason);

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
    // The page could not be read, or not in time: why, in words for the user.
    void connectionFailed(const QString &reason);
    void finished();

private:
    struct LinkScan;
    void onPage(const QString &text, const FetchResult &result);
    void onLinksSearched(const std::optional<ArchiveOffer> &offer);
    void onDeadline();
    void fail(const QString &reason);

    QUrl m_address;
    QString m_page;
    std::optional<ArchiveOffer> m_offer;
    QPointer<Fetch> m_fetch;
    std::shared_ptr<LinkScan> m_scan; // while the links are searched
    QTimer *m_deadline;
};

} // namespace lanqi
