#pragma once
// What the two feedback windows share: the caption "建议与留言", a fixed
// border without a maximize button, a place in the middle of the screen, and
// a red "*" or note beside a box.
#include <QLabel>
#include <QWidget>

namespace lanqi {

// Fixes the window's size (twips as the window was laid out) and its border.
void setUpFeedbackWindow(QWidget *window, const QString &objectName, int widthTwips, int heightTwips);
void centreOnScreen(QWidget *window);
QLabel *redNote(const QString &text);

} // namespace lanqi
