#include "render/sample_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <zlib.h>

namespace lanqi {

// Example: n 3 and 420×615 give <host>/420x615/03.jpg; n is padded with zeros to two digits.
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
    // Query and fragment are dropped first. Requiring a slash after the host rejects hosts that
    // only share a prefix, such as …/samples/ under …/sample.
    const QString address = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (host.isEmpty() || !address.startsWith(host + u'/'))
        return {};
    // Only the first path segment after the host is matched. Five digits at most keeps toInt from
    // overflowing; 420x615/01.jpg gives 420×615, while 0x10 or 5000x10 give an invalid size.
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
    // Sizes are tried from wanted downwards, and the first one whose width and line height both
    // fit wins; a wanted size below 7 runs no loop and gives 0.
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
    // Each edge is clamped to 1..MaxDrawnEdge, so an empty, invalid or huge size still makes a
    // usable image.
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
    // The wanted caption size is a third of the height, clamped to 7..48: height 615 gives 48,
    // height 30 gives 10.
    const int captionPx = fittingSize(font, picture.caption, room, std::min(48, std::max(7, size.height() / 3)));
    if (captionPx == 0 || picture.caption.isEmpty())
        return image;
    font.setPixelSize(captionPx);
    QFont small;
    const int subtitlePx
        = picture.subtitle.isEmpty() ? 0 : fittingSize(small, picture.subtitle, room, std::max(7, captionPx / 2));
    // The subtitle font gets at least 7 pixels even when the subtitle fits nowhere, since a pixel
    // size of 0 cannot be set.
    small.setPixelSize(std::max(subtitlePx, 7));
    const int captionHeight = QFontMetrics(font).height();
    const int subtitleHeight = subtitlePx ? QFontMetrics(small).height() : 0;
    // The subtitle is drawn only if both lines together fit the room's height; top then centres
    // the caption, or both lines, vertically.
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

namespace {

void appendBigEndian(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char (&type)[5], const QByteArray &data)
{
    // The length counts the data only, while the CRC covers the type and the data, which begin at
    // start.
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(
        out, quint32(crc32(0, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(out.size() - start))));
}

} // namespace

QByteArray pngBytes(const QImage &image)
{
    // Drawn pictures are flat fills with a line of text, and a batch has the
    // browser unpack them again for every row: written without row filters
    // and at zlib's fastest level they come out about as small as Qt's
    // default PNG and unpack several times faster. Same pixels either way.
    if (image.isNull())
        return {};
    // With alpha the rows are RGBA, 4 bytes a pixel and colour type 6; without it they are RGB, 3
    // bytes and colour type 2.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const qsizetype rowBytes = qsizetype(rows.width()) * (alpha ? 4 : 3);

    QByteArray header;
    appendBigEndian(header, quint32(rows.width()));
    appendBigEndian(header, quint32(rows.height()));
    header.append(char(8));             // bits per channel
    header.append(char(alpha ? 6 : 2)); // colour type: RGBA or RGB
    header.append(QByteArray(3, '\0')); // deflate, no filter method, no interlace

    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK)
        return {};
    // Each row adds one filter byte, so the bound covers height × (rowBytes + 1) and a single
    // output buffer holds the whole stream.
    QByteArray data(qsizetype(deflateBound(&z, uLong(rows.height() * (rowBytes + 1)))), Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef *>(data.data());
    z.avail_out = uInt(data.size());
    Bytef none = 0; // each row's filter type
    bool ok = true;
    // The filter byte 0 goes in before each row. Only rowBytes of each scan line are fed, which
    // leaves out any padding at its end.
    for (int y = 0; ok && y < rows.height(); ++y) {
        z.next_in = &none;
        z.avail_in = 1;
        ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
        z.next_in = const_cast<Bytef *>(rows.constScanLine(y));
        z.avail_in = uInt(rowBytes);
        ok = ok && deflate(&z, Z_NO_FLUSH) == Z_OK;
    }
    ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
    // Cut down to the bytes deflate actually wrote.
    data.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    if (!ok)
        return {};

    // The 8-byte PNG signature, then the IHDR, IDAT and IEND chunks in that order.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray blankPng()
{
    // Encoded once, on the first call, and shared afterwards.
    static const QByteArray bytes = [] {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        return pngBytes(pixel);
    }();
    return bytes;
}

namespace {

QList<StandInResolver> &resolvers()
{
    static QList<StandInResolver> list;
    return list;
}

} // namespace

bool addStandIn(StandInResolver resolver)
{
    // Duplicates are kept, and the result is always true.
    resolvers().append(std::move(resolver));
    return true;
}

const QList<StandInResolver> &standIns() { return resolvers(); }

} // namespace lanqi
