#pragma once
// The two-level tab catalogue of the main window: the twelve main tabs, the
// inner tab controls with their select pages, and the tab rules. Module pages
// and the other registered pages are put where their placement says; they and
// the select pages are built when first shown (or first asked for), so
// start-up does not grow with the number of modules.
#include "framework/pages.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTabWidget;
class QWidget;

namespace lanqi {

class ModulePage;

class Catalogue : public QObject {
    Q_OBJECT
public:
    // Pages of the main window itself (the home page) come in shellPages.
    Catalogue(QWidget *mainWindow, const QList<PageEntry> &shellPages);
    QTabWidget *mainTabs() const { return m_main; }
    // A module's page, built if it was not yet.
    ModulePage *page(const QString &id);
    // A registered page's widget, built if it was not yet.
    QWidget *widgetPage(const QString &id);
    // Select entry i: the thumbnail Image4(i) or the button Command15(i).
    void openEntry(int i);

private:
    struct Slot {
        QString id;
        const PageEntry *page = nullptr; // null: a module
        QWidget *holder = nullptr;
        QWidget *built = nullptr;
        std::function<QWidget *()> make; // set: a page of the catalogue's own
    };
    QWidget *holderFor(const QString &id, const PageEntry *page, std::function<QWidget *()> make = {});
    QWidget *buildInner(const QString &name, int outer);
    QWidget *selectPage(const QString &innerName);
    QWidget *ensureBuilt(QWidget *holder);
    void onMainTab(int index);
    void onInnerTab(QTabWidget *inner, int index);

    QWidget *m_window;
    QTabWidget *m_main;
    QList<PageEntry> m_pages;
    QHash<QWidget *, Slot> m_slots;        // by holder
    QHash<QString, QWidget *> m_holders;   // by id
    QHash<QString, QTabWidget *> m_inners; // inner tab controls by name
};

} // namespace lanqi
