#pragma once
// A colour input: a hidden decimal box (Windows colour number), a hidden
// #RRGGBB box and a visible swatch that opens the colour chooser.
#include <QLabel>

#include <functional>

class QLineEdit;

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

// Wires the three controls: a change of the decimal box updates the swatch and
// the second box (hexText of the number, #RRGGBB or a declaration around it);
// a swatch click runs the chooser, writes the decimal box and then runs
// afterPick. A decimal text that is not a usable colour number leaves both as
// they were.
void bindColourPair(QLineEdit *decimal, QLineEdit *hex, Swatch *swatch, std::function<QString(qint32)> hexText,
                    std::function<void()> afterPick = {});

} // namespace lanqi
