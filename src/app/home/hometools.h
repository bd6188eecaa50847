#pragma once
// The buttons Command28(0..17) of the home page as data: the tools shown in
// the fixed-size window Form7, those shown in the maximized window Form3, and
// the tutorials opened in the system's browser.
#include "core/settings.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>

namespace lanqi {

// The captions of Command28(0..17), "PS技巧 " with its trailing blank.
const QStringList &homeButtonCaptions();

// Window sizes and browser places were laid out in twips, 15 to a pixel.
int twipsToPixels(int twips);

struct FixedTool {
    int index;
    QString caption;        // of the window
    QSize windowTwips;      // client area
    QRect browserTwips;     // empty: the browser fills the window
    const SettingKey *page; // null: the local upload page
};
const QList<FixedTool> &fixedTools();
const FixedTool *fixedTool(int index);

struct MaximizedTool {
    int index; // the window takes the button's caption
    const SettingKey *page;
};
const QList<MaximizedTool> &maximizedTools();
const MaximizedTool *maximizedTool(int index);

// What tutorial button i opens, in order; empty for any other index.
QList<QUrl> tutorialAddresses(int index);
// A keyword search of the tutorial site: the category search for
// categorySearch, the list search otherwise, the keyword UTF-8
// percent-encoded, followed by the tracking query.
QUrl tutorialSearch(const QString &keyword, bool categorySearch);

} // namespace lanqi
