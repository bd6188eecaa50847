#include "render/image_files.h"

#include "core/savefile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace lanqi {

namespace {

bool writeImage(const QImage &image, const QString &path, const char *format, int quality, SaveError *error)
{
    if (image.isNull())
        return false;
    return saveFile(
        path,
        [&](QIODevice &device) {
            QImageWriter writer(&device, format);
            writer.setQuality(quality);
            return writer.write(image);
        },
        error);
}

// The reader refuses pictures above a global allocation limit (128 MB by
// default), which a tall page passes: a 752 x 45000 capture is already
// 135 MB. The limit is lifted just far enough for this one picture.
class AllocationLimitFor {
public:
    explicit AllocationLimitFor(const QSize &size)
        : m_saved(QImageReader::allocationLimit())
    {
        const qint64 needMb = qint64(size.width()) * size.height() * 4 / (1024 * 1024) + 1;
        if (m_saved > 0 && needMb > m_saved)
            QImageReader::setAllocationLimit(int(std::min<qint64>(needMb, 4096)));
    }
    ~AllocationLimitFor() { QImageReader::setAllocationLimit(m_saved); }
    AllocationLimitFor(const AllocationLimitFor &) = delete;
    AllocationLimitFor &operator=(const AllocationLimitFor &) = delete;

private:
    int m_saved;
};

} // namespace

bool saveBmp(const QImage &image, const QString &path, SaveError *error)
{
    return writeImage(image, path, "bmp", -1, error);
}

bool saveJpg(const QImage &image, const QString &path, int quality, SaveError *error)
{
    return writeImage(image, path, "jpeg", quality, error);
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

bool BmpFileToJpg(const QString &bmpPath, const QString &jpgPath, int quality, SaveError *error)
{
    QImageReader reader(bmpPath);
    QImage image;
    {
        const AllocationLimitFor limit(reader.size());
        image = reader.read();
    }
    return writeImage(image, jpgPath, "jpeg", quality, error);
}

} // namespace lanqi
