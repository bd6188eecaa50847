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

// Lives on the label: asks for the picture and puts it on the label when it
// arrives.
class Waiter : public QObject {
public:
    Waiter(QLabel *label, const QString &key, const QString &page)
        : QObject(label)
        , m_label(label)
        , m_key(key)
    {
        ++waiting()[m_key];
        connect(&PageThumbnails::instance(), &PageThumbnails::ready, this,
                [this](const QString &key, const QImage &picture) {
                    if (key == m_key)
                        arrived(picture);
                });
        PageThumbnails::instance().request(m_key, page, label->pixmap().size());
    }
    ~Waiter() override { stopWaiting(); }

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
};

} // namespace

QString moduleThumbnailKey(const QString &moduleId)
{
    const Module *m = findModule(moduleId);
    return m ? keyFor(moduleId, defaultPage(*m)) : QString();
}

namespace {

// Lives on the label until it is first shown: only then is the module's page
// made (the larger templates take milliseconds each, and the select pages are
// built with the main window, before it shows).
class FirstShow : public QObject {
public:
    FirstShow(QLabel *label, const Module &module)
        : QObject(label)
        , m_label(label)
        , m_module(module)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        m_label->removeEventFilter(this);
        deleteLater();
        const QString page = defaultPage(m_module);
        if (page.isEmpty())
            return false;
        const QString key = keyFor(m_module.id, page);
        const QImage kept = PageThumbnails::cached(key);
        if (!kept.isNull()) {
            // A picture kept at another size (the page's layout changed since)
            // is shown at the size the label asks for.
            const QSize size = m_label->pixmap().size();
            m_label->setPixmap(QPixmap::fromImage(
                kept.size() == size ? kept : kept.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return false;
        }
        new Waiter(m_label, key, page);
        return false;
    }

private:
    QLabel *m_label;
    const Module &m_module;
};

} // namespace

void showModuleThumbnail(QLabel *label, const QString &moduleId)
{
    const Module *m = findModule(moduleId);
    if (!m || label->pixmap().isNull())
        return;
    new FirstShow(label, *m);
}

} // namespace lanqi
