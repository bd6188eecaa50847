#pragma once
// Ctrl+Z and Ctrl+Y (and the platform's own undo and redo keys) on a page step
// through the whole changes of its form. A text box keeps the keys while it
// has typing of its own to undo or redo, so its usual undo works first; once
// it has none, the keys go to the page.
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace lanqi {

class PageUndo : public QObject {
    Q_OBJECT
public:
    PageUndo(QWidget *page, std::function<bool()> undo, std::function<bool()> redo);

    // Watches every text box the page holds now; called again for boxes added later.
    void watchBoxes();

    static bool isUndoKey(const QKeyEvent *key);
    static bool isRedoKey(const QKeyEvent *key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_page;
};

} // namespace lanqi
