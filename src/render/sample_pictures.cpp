#include "render/sample_pictures.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace lanqi {

QString sampleAddress(int n, QSize size)
{
    return QStringLiteral("%1/%2x%3/%4.jpg")
        .arg(Settings::text(keys::SampleHost))
        .arg(size.width())
        .arg(size.height())
        .arg(n, 2, 10, QChar(u'0'));
}

QSize sampleSize(const QUrl &url)
{
    const QString host = Settings::text(keys::SampleHost);
    const QString address = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (host.isEmpty() || !address.startsWith(host + u'/'))
        return {};
    static const QRegularExpression size(QStringLiteral("^(\\d{1,5})x(\\d{1,5})/"));
    const auto match = size.match(QStringView(address).mid(host.size() + 1));
    if (!match.hasMatch())
        return {};
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    if (w < 1 || h < 1 || w > MaxDrawnEdge || h > MaxDrawnEdge)
        return {};
    return QSize(w, h);
}

DrawnPicture samplePicture(QSize size)
{
    DrawnPicture p;
    p.size = size;
    p.caption = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
    p.subtitle = QStringLiteral("示例图片");
    return p;
}

namespace {

// The largest pixel size at which the text fits the box, down to 7; 0 when
// it does not fit even then.
int fittingSize(QFont font, const QString &text, QSize box, int wanted)
{
    for (int px = wanted; px >= 7; --px) {
        font.setPixelSize(px);
        const QFontMetrics m(font);
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height())
            return px;
    }
    return 0;
}

} // namespace

QImage drawPicture(const DrawnPicture &picture)
{
    const QSize size = picture.size.boundedTo(QSize(MaxDrawnEdge, MaxDrawnEdge)).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(picture.fill);
    QPainter p(&image);
    p.setPen(picture.ink.lighter(130));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The caption takes up to a third of the height, and leaves a margin.
    const QSize room(size.width() - 8, size.height() - 4);
    QFont font;
    font.setBold(true);
    const int captionPx = fittingSize(font, picture.caption, room, std::min(48, std::max(7, size.height() / 3)));
    if (captionPx == 0 || picture.caption.isEmpty())
        return image;
    font.setPixelSize(captionPx);
    QFont small;
    const int subtitlePx
        = picture.subtitle.isEmpty() ? 0 : fittingSize(small, picture.subtitle, room, std::max(7, captionPx / 2));
    small.setPixelSize(std::max(subtitlePx, 7));
    const int captionHeight = QFontMetrics(font).height();
    const int subtitleHeight = subtitlePx ? QFontMetrics(small).height() : 0;
    const bool withSubtitle = subtitlePx && captionHeight + subtitleHeight <= room.height();
    const int top = (size.height() - captionHeight - (withSubtitle ? subtitleHeight : 0)) / 2;

    p.setPen(picture.ink);
    p.setFont(font);
    p.drawText(QRect(0, top, size.width(), captionHeight), Qt::AlignCenter, picture.caption);
    if (withSubtitle) {
        p.setFont(small);
        p.drawText(QRect(0, top + captionHeight, size.width(), subtitleHeight), Qt::AlignCenter, picture.subtitle);
    }
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray blankPng()
{
    static const QByteArray bytes = [] {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        return pngBytes(pixel);
    }();
    return bytes;
}

} // namespace lanqi
