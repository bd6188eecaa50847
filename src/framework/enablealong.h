#pragma once
// Keeps widgets enabled exactly while another one is: on the DIY page,
// "从代码恢复" and "批量生成" need the template that "生成代码" needs, and
// there is none before a package is loaded. A follower busy with work of its
// own (runBusy) is left alone until the work is done.
#include <QList>

class QWidget;

namespace lanqi {

// Does nothing without a leader; followers may be null.
void enableAlong(QWidget *leader, const QList<QWidget *> &followers);

// The property runBusy sets on its button while the work runs.
inline constexpr const char *BusyProperty = "lanqiBusy";

} // namespace lanqi
