#include "framework/colourpair.h"

#include "core/colour.h"
#include "framework/boxes.h"
#include "framework/dialogs.h"

#include <QLineEdit>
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

void bindColourPair(QLineEdit *decimal, QLineEdit *hex, Swatch *swatch, std::function<QString(qint32)> hexText,
                    std::function<void()> afterPick)
{
    QObject::connect(decimal, &QLineEdit::textChanged, swatch, [hex, swatch, hexText](const QString &text) {
        if (auto n = colourNumberFromText(text)) {
            swatch->setColourNumber(*n);
            hex->setText(hexText(*n));
        }
    });
    QObject::connect(swatch, &Swatch::clicked, decimal, [decimal, afterPick] {
        const auto n = dialogs().chooseColour();
        if (!n)
            return;
        // Choosing the number the box already holds still sets the swatch and
        // the #RRGGBB box, which may have disagreed with it.
        setTextAndReact(decimal, QString::number(*n));
        if (afterPick)
            afterPick();
    });
    // The swatch starts on the colour the template will receive, which is the
    // #RRGGBB box (a module may start with the two boxes disagreeing).
    QString digits = hex->text();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    const auto r = CHex(digits.left(2)), g = CHex(digits.mid(2, 2)), b = CHex(digits.mid(4, 2));
    if (digits.size() == 6 && r && g && b)
        swatch->setColourNumber(qint32(*r) | (qint32(*g) << 8) | (qint32(*b) << 16));
    else if (auto n = colourNumberFromText(decimal->text()))
        swatch->setColourNumber(*n);
}

} // namespace lanqi
