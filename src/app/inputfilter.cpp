#include "app/inputfilter.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lanqi {

bool InputFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Where the notification area is a widget of our own (the X11 fallback),
    // its right button opens the tray menu and must get through.
    if (watched->inherits("QSystemTrayIconSys"))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::ContextMenu: return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Menu)
            return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lanqi
