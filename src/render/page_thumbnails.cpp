/*
 * Makes thumbnails of pages one at a time in a single RenderWindow and keeps each one as a PNG
 * named by its key. request queues a job unless its key is already queued, and the head of the
 * queue is the job in flight while m_running is set. startNext writes the head's HTML into a
 * temporary folder, navigates the window there and arms a timeout. pageCompleted leads to
 * captureAsync; captured, a failure or the timeout lead to finishJob, which drops the head, emits
 * ready on success and schedules the next job. The window is deleted when the queue empties, on
 * stop and at quit.
 */
#include "render/page_thumbnails.h"

#include "core/savefile.h"

#include "core/datafile.h"
#include "render/render_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>

namespace lanqi {

namespace {

// Empty until setFolder is called; folder() then uses the cache location's thumbnails folder.
QString g_folder;

// A page that never finishes loading must not hold up the others.
constexpr int JobTimeoutMs = 60000;

} // namespace

PageThumbnails &PageThumbnails::instance()
{
    // Made on first use and parented to the application object, so it goes with the application.
    static PageThumbnails *thumbnails = [] {
        auto *t = new PageThumbnails;
        t->setParent(qApp);
        // The render window's browser must go before the engine shuts down.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, t, &PageThumbnails::closeWindow);
        return t;
    }();
    return *thumbnails;
}

PageThumbnails::PageThumbnails()
{
    m_timeout.setSingleShot(true);
    // A page that times out finishes with no picture: the head job is dropped and the queue moves
    // on.
    connect(&m_timeout, &QTimer::timeout, this, [this] { finishJob(QImage()); });
}

QString PageThumbnails::folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails");
}

void PageThumbnails::setFolder(const QString &path) { g_folder = path; }

QImage PageThumbnails::cached(const QString &key)
{
    const QString path = folder() + u'/' + key + QStringLiteral(".png");
    // A file that exists but cannot be read also gives a null image.
    return QFile::exists(path) ? QImage(path) : QImage();
}

void PageThumbnails::request(const QString &key, const QString &page, QSize box)
{
    // The job in flight is still in the queue, so asking for its key again is ignored too.
    for (const Job &job : m_queue)
        if (job.key == key)
            return;
    m_queue.append(Job{key, page, box});
    if (!m_running)
        startNext();
}

void PageThumbnails::cancel(const QString &key)
{
    // Starting at 1 while running spares the head job, whose page is already in the window;
    // removing it would make finishJob take the next job off instead.
    for (qsizetype i = m_running ? 1 : 0; i < m_queue.size(); ++i)
        if (m_queue.at(i).key == key) {
            m_queue.removeAt(i);
            return;
        }
}

// A window that is still open counts as busy even when the queue is empty.
bool PageThumbnails::isBusy() const { return !m_queue.isEmpty() || m_window; }

void PageThumbnails::stop()
{
    m_queue.clear();
    m_timeout.stop();
    m_running = false;
    closeWindow();
}

void PageThumbnails::startNext()
{
    if (m_queue.isEmpty()) {
        m_running = false;
        // A whole browser for pictures taken once: let it go until needed.
        closeWindow();
        return;
    }
    m_running = true;
    if (!m_scratch)
        m_scratch = std::make_unique<QTemporaryDir>();
    const Job &job = m_queue.constFirst();
    const QString path = m_scratch->filePath(QStringLiteral("page.htm"));
    // A page that cannot be written finishes its job at once with no picture.
    if (!m_scratch->isValid() || !writeTextFile(path, job.page, nullptr, Keep::Scratch)) {
        finishJob(QImage());
        return;
    }
    if (!m_window) {
        m_window = new RenderWindow;
        connect(m_window, &RenderWindow::pageCompleted, this, &PageThumbnails::onCompleted);
        connect(m_window, &RenderWindow::captured, this, &PageThumbnails::onCaptured);
    }
    m_timeout.start(JobTimeoutMs);
    m_window->navigate(path);
}

void PageThumbnails::onCompleted()
{
    if (m_window)
        m_window->captureAsync();
}

void PageThumbnails::onCaptured(const QImage &image)
{
    // After stop the queue is empty, so a capture that arrives late only reaches finishJob, which
    // ignores it.
    if (image.isNull() || m_queue.isEmpty()) {
        finishJob(QImage());
        return;
    }
    const Job &job = m_queue.constFirst();
    const QImage picture = thumbnailOf(image, job.box);
    // Kept only once complete, so a picture on disk is always a whole one.
    QDir().mkpath(folder());
    saveFile(folder() + u'/' + job.key + QStringLiteral(".png"),
             [&picture](QIODevice &device) { return picture.save(&device, "PNG"); });
    finishJob(picture);
}

void PageThumbnails::finishJob(const QImage &picture)
{
    m_timeout.stop();
    if (m_queue.isEmpty())
        return;
    // Taken as a copy because takeFirst removes the job it came from.
    const Job job = m_queue.takeFirst();
    if (!picture.isNull())
        Q_EMIT ready(job.key, picture);
    // Off the renderer's own signal before the next page goes in.
    QTimer::singleShot(0, this, &PageThumbnails::startNext);
}

// Deleting a null pointer does nothing, so this can run when no window is open.
void PageThumbnails::closeWindow() { delete m_window.data(); }

QImage thumbnailOf(const QImage &page, QSize box)
{
    if (page.isNull() || box.isEmpty())
        return QImage();
    // The part of the page that the box shows at the page's full width.
    const int shownHeight = page.width() * box.height() / box.width();
    if (page.height() >= shownHeight)
        return page.copy(0, 0, page.width(), shownHeight).scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A shorter page, such as 1200 x 500, is scaled whole to 300 x 125 and centred on white,
    // leaving (200 - 125) / 2 = 37 rows above it.
    QImage picture(box, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage scaled = page.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&picture);
    p.drawImage((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled);
    return picture;
}

} // namespace lanqi
