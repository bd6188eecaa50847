/*
 * Sets up what the two feedback windows share: their caption, a fixed size converted from twips, a
 * border without a maximize button, a place in the middle of the primary screen, and red note
 * labels.
 */
#include "app/feedback/feedbackwindow.h"

#include "app/home/hometools.h"

#include <QGuiApplication>
#include <QScreen>

namespace lanqi {

void setUpFeedbackWindow(QWidget *window, const QString &objectName, int widthTwips, int heightTwips)
{
    window->setObjectName(objectName);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("建议与留言"));
    // Listing the buttons explicitly leaves out the maximize button; together with the fixed size
    // below, the user cannot resize the window.
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void centreOnScreen(QWidget *window)
{
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        // Centres within the primary screen's full geometry, measured from its origin; for
        // example, an 800×600 window on a 1920×1080 screen goes to (560, 240).
        window->move((area.width() - window->width()) / 2, (area.height() - window->height()) / 2);
    }
}

QLabel *redNote(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#FF0000"));
    return label;
}

} // namespace lanqi
