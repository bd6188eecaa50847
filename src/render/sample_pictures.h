#pragma once
// The pictures a fresh form previews with. Every picture field starts on an
// address of the sample host that names the size the field wants, such as
// <host>/420x615/01.jpg; the shop runtime answers those addresses itself with
// a plain picture of that size that says so, so a new user sees the module's
// layout instead of broken pictures, with or without a network.
#include "core/settings.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QImage;
class QUrl;

namespace lanqi {

namespace keys {
// Never a real server: addresses under it are drawn by the program.
inline constexpr SettingKey SampleHost{"preview/sampleHost", u"https://img.lanqi-soft.com/sample"};
} // namespace keys

// The sample address number n for a picture of the given size.
QString sampleAddress(int n, QSize size);

// The size a sample address asks for; invalid when the address is not on the
// configured sample host or names no usable size.
QSize sampleSize(const QUrl &url);

// The largest edge a drawn picture may have; a page cannot make the program
// allocate more by asking for a bigger one.
inline constexpr int MaxDrawnEdge = 4000;

// A plain picture: a fill, a thin border and a caption centred on it, shrunk
// to fit (and left out where even the smallest size does not fit). Sample
// pictures carry their size ("420×615") with "示例图片" beneath.
struct DrawnPicture {
    QSize size;
    QString caption;
    QColor fill = QColor(0xEE, 0xEE, 0xEE);
    QColor ink = QColor(0x88, 0x88, 0x88);
    QString subtitle;
};
DrawnPicture samplePicture(QSize size);
QImage drawPicture(const DrawnPicture &picture);
QByteArray pngBytes(const QImage &image);
// A transparent pixel, for the placeholders that lazily loaded pictures show
// until the runtime swaps in the real address.
QByteArray blankPng();

// A picture the program draws in place of one a page would fetch from the
// platform (a live status icon, say), with local assets: the resolver names
// the picture for the addresses it knows and nothing for the rest. Modules add
// theirs as they load; the browsers' profile (shop_runtime.h) serves them.
using StandInResolver = std::function<std::optional<DrawnPicture>(const QUrl &)>;
bool addStandIn(StandInResolver resolver);
const QList<StandInResolver> &standIns();

} // namespace lanqi
