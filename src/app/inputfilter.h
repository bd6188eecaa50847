#pragma once
#include <QObject>

namespace lanqi {

// Discards every right-button press and the context-menu key in every window of
// the program, embedded browsers included, so no context menu ever opens.
class InputFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace lanqi
