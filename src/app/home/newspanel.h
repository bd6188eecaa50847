#pragma once
// The news panel 最新动态: a browser showing the page the start-up wrote (a
// clipped window onto the maker's news page), under the welcome cover until
// the news is in. That page is a local file and would load whether or not its
// frame gets the news, so the panel first asks the news page itself whether it
// can be reached and loads the page once it can: offline, the cover stays with
// a line saying so, and the panel asks again now and then.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class QWebEngineView;

namespace lanqi {

class NewsPanel : public QWidget {
    Q_OBJECT
public:
    explicit NewsPanel(QWidget *parent = nullptr);

    // Made once browsers may start (after the main window's first paint).
    QWebEngineView *browser() const { return m_browser; }
    QWidget *cover() const { return m_cover; }
    QLabel *offlineNote() const { return m_offlineNote; }

    // How long the panel waits before asking again; tests shorten it.
    void setRetryInterval(int ms);

    static constexpr QSize Size{540, 328}; // the clipping box of the panel page
    static constexpr const char16_t *OfflineText = u"暂时无法连接到网络";

private:
    void start();
    void reach();
    void onReached(bool reached);
    void load();
    void showState();

    QWebEngineView *m_browser = nullptr;
    QWidget *m_cover = nullptr;
    QLabel *m_offlineNote = nullptr;
    QTimer *m_retry = nullptr;
    QPointer<QObject> m_asking; // the request under way
    bool m_pageLoaded = false;  // the panel page, with the news in its frame
    bool m_newsReached = false; // the news page answered the last time
};

} // namespace lanqi
