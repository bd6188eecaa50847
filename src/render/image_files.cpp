#include "render/image_files.h"

#include "core/savefile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace lanqi {

namespace {

bool writeJpeg(const QImage &image, const QString &path, int quality, SaveError *error)
{
    const QByteArray bytes = jpegBytes(image, quality);
    return !bytes.isEmpty() && saveFile(path, bytes, error);
}

QByteArray jpegThroughQt(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

#if defined(JCS_EXTENSIONS)
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leaveJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1); }

// libjpeg-turbo reading the picture's pixels as they lie in memory, set up
// as Qt's JPEG writer sets it up (its defaults, the picture's density in
// dots per inch, the quality scaled the same way): the same bytes, without
// a copy of every row in another layout first. Nothing here may need a
// destructor: a failure jumps out of the library to the setjmp.
bool encodeJpeg(const QImage &image, int quality, unsigned char **out, unsigned long *size)
{
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = leaveJpeg;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    info.density_unit = 1;
    info.X_density = UINT16(qRound(image.dotsPerMeterX() * 2.54 / 100));
    info.Y_density = UINT16(qRound(image.dotsPerMeterY() * 2.54 / 100));
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
#endif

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

bool saveBmp(const QImage &image, const QString &path, SaveError *error, Keep keep)
{
    if (image.isNull())
        return false;
    return saveFile(
        path, [&image](QIODevice &device) { return QImageWriter(&device, "bmp").write(image); }, error, keep);
}

bool saveJpg(const QImage &image, const QString &path, int quality, SaveError *error)
{
    return writeJpeg(image, path, quality, error);
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    quality = quality < 0 ? 75 : std::min(quality, 100); // as Qt's writer reads it
#if defined(JCS_EXTENSIONS)
    // Pictures of 32-bit pixels with nothing else to write (the pages'
    // pictures, a BMP read back) are encoded here; anything else (grey,
    // indexed, with texts or a colour profile to embed) by Qt.
    const auto format = image.format();
    const bool plain = (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                        || format == QImage::Format_ARGB32_Premultiplied)
                       && image.textKeys().isEmpty() && !image.colorSpace().isValid();
    if (plain) {
        unsigned char *out = nullptr;
        unsigned long size = 0;
        const bool ok = encodeJpeg(image, quality, &out, &size);
        QByteArray bytes = ok ? QByteArray(reinterpret_cast<const char *>(out), qsizetype(size)) : QByteArray();
        std::free(out);
        return bytes;
    }
#endif
    return jpegThroughQt(image, quality);
}

bool BmpFileToJpg(const QString &bmpPath, const QString &jpgPath, int quality, SaveError *error)
{
    QImageReader reader(bmpPath);
    QImage image;
    {
        const AllocationLimitFor limit(reader.size());
        image = reader.read();
    }
    return writeJpeg(image, jpgPath, quality, error);
}

} // namespace lanqi
