/*
 * Gives a page undo and redo shortcuts and watches its single-line and plain-text boxes through an
 * event filter. A watched box keeps an undo or redo key only while it has a step of its own.
 * Otherwise the filter turns the key away so that the page's shortcut fires and runs the callback.
 * Boxes added after construction are covered only if watchBoxes is called again.
 */
#include "framework/pageundo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>

namespace lanqi {

namespace {

QList<QKeySequence> keysOf(QKeySequence::StandardKey standard, const QKeySequence &extra)
{
    // The extra key is added only when the platform's standard bindings lack it, so on a platform
    // whose redo is Ctrl+Shift+Z the shortcut answers both that and Ctrl+Y.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(extra))
        keys << extra;
    return keys;
}

// Whether the box has a step of its own for the key.
bool boxHasStep(QObject *box, bool undo)
{
    // A read-only box never keeps the key, even when it holds undo history.
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return !line->isReadOnly() && (undo ? line->isUndoAvailable() : line->isRedoAvailable());
    if (auto *text = qobject_cast<QPlainTextEdit *>(box))
        return !text->isReadOnly()
               && (undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable());
    return false;
}

} // namespace

PageUndo::PageUndo(QWidget *page, std::function<bool()> undo, std::function<bool()> redo)
    : QObject(page)
    , m_page(page)
{
    auto *undoKeys = new QShortcut(page);
    undoKeys->setKeys(keysOf(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    // The shortcut is live only while focus is on the page or inside it, so each page's undo stays
    // separate.
    undoKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKeys, &QShortcut::activated, this, [undo] { undo(); });
    auto *redoKeys = new QShortcut(page);
    redoKeys->setKeys(keysOf(QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)));
    redoKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(redoKeys, &QShortcut::activated, this, [redo] { redo(); });
    watchBoxes();
}

void PageUndo::watchBoxes()
{
    for (QLineEdit *box : m_page->findChildren<QLineEdit *>()) {
        // Removing the filter before installing it again makes repeated calls harmless for boxes
        // that are already watched.
        box->removeEventFilter(this);
        box->installEventFilter(this);
    }
    for (QPlainTextEdit *box : m_page->findChildren<QPlainTextEdit *>()) {
        box->removeEventFilter(this);
        box->installEventFilter(this);
    }
}

bool PageUndo::isUndoKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Undo) || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Z);
}

bool PageUndo::isRedoKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
}

bool PageUndo::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is where a focused widget claims a key before shortcuts are matched, so
    // this is the only event examined.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool undo = isUndoKey(key);
    if (!undo && !isRedoKey(key))
        return false;
    if (boxHasStep(watched, undo))
        return false;
    // Not taken by the box: the page's shortcut gets the key.
    key->ignore();
    return true;
}

} // namespace lanqi
