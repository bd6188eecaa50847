#pragma once
// Turning a page into one picture, for every module that has a "生成图片"
// button. Each such button registers here when its page is built; a render
// makes the requesting button busy, writes the page to the preview file and
// loads it into the hidden render browser; when the browser has the page the
// picture is taken and offered for saving as a JPEG.
//
// The main window's signal box ties the buttons together: every change of its
// text, even to the text it already has, gives every "生成图片" button back.
// The picture quality is one value that the pages' quality lists show and set.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QImage;
class QLineEdit;
class QPushButton;

namespace lanqi {

class RenderService;
namespace engine {
RenderService &renderService();
}

class RenderWindow;

class RenderService : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultQuality = 80;

    // The window's units call the virtual ones (framework/webside.h).
    virtual void addButton(QPushButton *button);
    // The main window's hidden signal box; without one (a page on its own)
    // the buttons are given back directly.
    virtual void setSignalBox(QLineEdit *box);
    void setSignal(const QString &text);

    // Starts rendering the page text with the given button busy. Returns at
    // once; the rest follows the browser.
    virtual void request(QPushButton *button, const QString &page);

    // Renders a page for a caller that keeps the picture itself (a batch run):
    // nothing is asked and no button is made busy. done gets the picture, or a
    // null one when the page could not be written or captured. Returns at
    // once; any render that follows, of either kind, overtakes it, and done
    // then gets a null picture.
    void renderQuietly(const QString &page, std::function<void(const QImage &)> done);
    // The page file of quiet renders, in the work folder.
    static QString quietPagePath();

    int quality() const { return m_quality; }
    virtual void setQuality(int quality);
    // qualityChanged, for the window's units.
    virtual QMetaObject::Connection onQualityChanged(QObject *context, std::function<void(int)> changed);

    RenderWindow *window(); // loaded on first use
    void closeWindow();

Q_SIGNALS:
    void qualityChanged(int quality);

private:
    friend RenderService &engine::renderService();
    RenderService();
    void resetButtons();
    void onPageCompleted();
    void onPageFailed(const QString &message);
    void onCaptureFailed(const QString &message);
    void onCaptured(const QImage &image);
    void endQuiet(const QImage &image);
    void save(const QImage &image);

    QList<QPointer<QPushButton>> m_buttons;
    QPointer<QLineEdit> m_signal;
    QPointer<RenderWindow> m_window;
    // What the page lacked when its load deadline passed, told after the save.
    QString m_unloadedNote;
    int m_quality = DefaultQuality;
    // The caller waiting for a quiet render, and whether the capture now
    // running is the one it waits for (a capture its navigation overtook
    // still answers, with a null picture).
    std::function<void(const QImage &)> m_quietDone;
    bool m_quietCapturing = false;
};

RenderService &renderService();

// A render window as every render uses it: on the default browser profile and
// letting the page, a local file, load the pictures and shop styles it names
// on the web. A first page starts loading at once.
RenderWindow *makeRenderWindow(const QString &firstPage = QString());
// The scratch bitmap of the last saved picture, in the work folder.
QString renderBitmapPath();

inline constexpr const char16_t *RenderSignalBox = u"Text18(71)";
inline constexpr const char16_t *RenderSignalDefault = u"生成图片按键";

} // namespace lanqi
