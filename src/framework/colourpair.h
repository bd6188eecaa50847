#pragma once
// The visible part of a colour input: a swatch showing the colour, which opens
// the colour chooser when clicked. Its decimal box and #RRGGBB box are boxes of
// the form model; the page binder ties the three together.
#include <QLabel>

namespace lanqi {

class Swatch : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setColourNumber(qint32 n);
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace lanqi
