#pragma once
// The two-level tab catalogue of the main window: the twelve main tabs, the
// inner tab controls with their select pages, and the tab rules.
#include <QObject>
#include <QString>

class QTabWidget;
class QWidget;

namespace lanqi {

class ModulePage;

class Catalogue : public QObject {
    Q_OBJECT
public:
    explicit Catalogue(QWidget *mainWindow);
    QTabWidget *mainTabs() const { return m_main; }
    ModulePage *page(const QString &id) const;
    // Select entry i: the thumbnail Image4(i) or the button Command15(i).
    void openEntry(int i);

private:
    QWidget *buildInner(const QString &name, int outer);
    QWidget *selectPage(const QString &innerName);
    QWidget *modulePage(const QString &id, const QString &caption);
    void onMainTab(int index);
    void onInnerTab(QTabWidget *inner, int index);
    void centreDescriptionCells();

    QWidget *m_window;
    QTabWidget *m_main;
};

} // namespace lanqi
