/*
 * Swatch paints its colour through a style sheet built from splitColour's red, green and blue
 * parts, and reports left clicks as clicked.
 */
#include "framework/colourpair.h"

#include "core/colour.h"

#include <QMouseEvent>

namespace lanqi {

void Swatch::setColourNumber(qint32 n)
{
    const Rgb c = splitColour(n);
    setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid #808080;")
                      .arg(c.red)
                      .arg(c.green)
                      .arg(c.blue));
}

void Swatch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(event);
}

} // namespace lanqi
