#pragma once
// Small pictures of whole pages, taken by the renderer once and kept on disk
// between runs. Renders happen one at a time in a hidden render window of
// their own, which goes away again once the queue is empty; nothing waits.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace lanqi {

class RenderWindow;

class PageThumbnails : public QObject {
    Q_OBJECT
public:
    static PageThumbnails &instance();

    // Where the pictures are kept; by default the user's cache folder.
    static QString folder();
    static void setFolder(const QString &path);

    // The picture kept under the key (a file name without extension), or a
    // null image.
    static QImage cached(const QString &key);

    // Renders the page (complete HTML) unless its picture is kept already,
    // and announces it with ready(). The top of the page is shown, scaled to
    // the box's width and cut to the box's shape. A key already waiting is
    // not queued twice.
    void request(const QString &key, const QString &page, QSize box);
    // Forgets a request nobody waits for any more; one being rendered finishes.
    void cancel(const QString &key);
    // Drops every request and the render window at once.
    void stop();
    // While requests wait or the render window is still there.
    bool isBusy() const;

Q_SIGNALS:
    void ready(const QString &key, const QImage &picture);

private:
    struct Job {
        QString key;
        QString page;
        QSize box;
    };

    PageThumbnails();
    void startNext();
    void onCompleted();
    void onCaptured(const QImage &image);
    void finishJob(const QImage &picture);
    void closeWindow();

    QList<Job> m_queue;
    bool m_running = false;
    QPointer<RenderWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QTimer m_timeout;
};

// The top of a page picture in the shape of the box, scaled to its width;
// a page shorter than that shape is scaled to fit and centred on white.
QImage thumbnailOf(const QImage &page, QSize box);

} // namespace lanqi
