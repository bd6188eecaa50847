#pragma once
#include <QLineEdit>

namespace lanqi {

// Sets a box's text and runs its change reaction even when the text stays the
// same, as setting the text of the original boxes did: a box whose partners
// disagreed with it (a #RRGGBB box, the render buttons) is brought along.
inline void setTextAndReact(QLineEdit *box, const QString &text)
{
    if (box->text() == text)
        Q_EMIT box->textChanged(text);
    else
        box->setText(text);
}

} // namespace lanqi
