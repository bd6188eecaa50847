#include "app/module_thumbnails.h"

#include "engine/engine.h"
#include "engine/registry.h"
#include "render/page_thumbnails.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>

namespace lanqi {

namespace {

QString defaultPage(const Module &m)
{
    const Outcome page = previewPage(m, defaultValues(m));
    return page.ok() ? page.text : QString();
}

QString keyFor(const QString &id, const QString &page)
{
    const QByteArray digest = QCryptographicHash::hash(page.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("%1-%2-%3").arg(id, QStringLiteral(LANQI_VERSION), QString::fromLatin1(digest));
}

// How many labels wait for each picture: the render is dropped when the last
// one goes before it is drawn.
QHash<QString, int> &waiting()
{
    static QHash<QString, int> counts;
    return counts;
}

// Lives on the label: asks for the picture when the label is first shown and
// puts it on the label when it arrives.
class Waiter : public QObject {
public:
    Waiter(QLabel *label, const QString &key, const QString &page)
        : QObject(label)
        , m_label(label)
        , m_key(key)
        , m_page(page)
        , m_box(label->pixmap().size())
    {
        ++waiting()[m_key];
        label->installEventFilter(this);
        connect(&PageThumbnails::instance(), &PageThumbnails::ready, this,
                [this](const QString &key, const QImage &picture) {
                    if (key == m_key)
                        arrived(picture);
                });
    }
    ~Waiter() override { stopWaiting(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_requested) {
            m_requested = true;
            PageThumbnails::instance().request(m_key, m_page, m_box);
        }
        return false;
    }

private:
    void arrived(const QImage &picture)
    {
        stopWaiting();
        if (m_label)
            m_label->setPixmap(QPixmap::fromImage(picture));
        deleteLater();
    }

    void stopWaiting()
    {
        if (m_key.isEmpty())
            return;
        if (--waiting()[m_key] <= 0) {
            waiting().remove(m_key);
            PageThumbnails::instance().cancel(m_key);
        }
        m_key.clear();
    }

    QPointer<QLabel> m_label;
    QString m_key;
    QString m_page;
    QSize m_box;
    bool m_requested = false;
};

} // namespace

QString moduleThumbnailKey(const QString &moduleId)
{
    const Module *m = findModule(moduleId);
    return m ? keyFor(moduleId, defaultPage(*m)) : QString();
}

void showModuleThumbnail(QLabel *label, const QString &moduleId)
{
    const Module *m = findModule(moduleId);
    if (!m || label->pixmap().isNull())
        return;
    const QString page = defaultPage(*m);
    if (page.isEmpty())
        return;
    const QString key = keyFor(moduleId, page);
    const QImage kept = PageThumbnails::cached(key);
    if (!kept.isNull()) {
        label->setPixmap(QPixmap::fromImage(kept));
        return;
    }
    new Waiter(label, key, page);
}

} // namespace lanqi
