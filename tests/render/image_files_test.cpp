/*
 * Exercises the picture-file helpers: saveBmp, which writes a BMP; BmpFileToJpg, which converts a
 * BMP on disk to a JPEG at a given quality; and jpegBytes, which encodes in memory. All tests
 * write into one temporary folder held by the class and use noisyImage for content whose JPEG size
 * follows the quality. The checks pin several things: jpegBytes must equal QImageWriter's output
 * byte for byte, a failed conversion or write must leave the target as it was or absent, and a
 * very tall picture must convert while the reader's process-wide allocation limit ends unchanged.
 */
#include "render/image_files.h"
#include "support/fullfs.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace lanqi;

class ImageFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bmpRoundTrip();
    void jpegQualityIsHonoured();
    void jpegBytesAreQtsWritersBytes();
    void failedConversionLeavesTargetAlone_data();
    void failedConversionLeavesTargetAlone();
    void pictureAboveReaderLimitConverts();
    void writeFailureLeavesPicturesAlone_data();
    void writeFailureLeavesPicturesAlone();

private:
    // Every test and row shares m_dir, so files such as ok.bmp are simply overwritten by the next
    // row.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

// Detail that JPEG quality visibly changes the size of.
QImage noisyImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every call of a given size; the alpha byte is forced
    // opaque.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000 | (rng.generate() & 0xffffff));
    return image;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void ImageFilesTest::bmpRoundTrip()
{
    const QImage image = noisyImage(37, 19); // odd width: BMP rows are padded
    QVERIFY(saveBmp(image, path("a.bmp")));
    const QImage back(path("a.bmp"));
    QCOMPARE(back.size(), image.size());
    // The file may load in another format, so the comparison is made after converting back to
    // RGB32.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);

    // A null picture fails and must not leave even an empty file behind.
    QVERIFY(!saveBmp(QImage(), path("null.bmp")));
    QVERIFY(!QFile::exists(path("null.bmp")));
}

void ImageFilesTest::jpegQualityIsHonoured()
{
    QVERIFY(saveBmp(noisyImage(200, 150), path("q.bmp")));
    // The same source is written at both qualities, so only the quality differs between the two
    // files.
    QVERIFY(BmpFileToJpg(path("q.bmp"), path("q50.jpg"), 50));
    QVERIFY(BmpFileToJpg(path("q.bmp"), path("q100.jpg"), 100));

    QCOMPARE(QImageReader(path("q50.jpg")).format(), QByteArray("jpeg"));
    QCOMPARE(QImage(path("q50.jpg")).size(), QSize(200, 150));
    QCOMPARE(QImage(path("q100.jpg")).size(), QSize(200, 150));
    QVERIFY2(QFileInfo(path("q50.jpg")).size() < QFileInfo(path("q100.jpg")).size(),
             "quality 50 should give a smaller file than quality 100");
}

// The pictures are encoded by libjpeg directly; they must come out byte for
// byte as Qt's JPEG writer makes them, whatever the picture and quality.
void ImageFilesTest::jpegBytesAreQtsWritersBytes()
{
    // One pixel with alpha 40 makes both encoders handle translucency the same way, both straight
    // and premultiplied.
    QImage translucent = noisyImage(17, 9).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(3, 4, qRgba(200, 10, 10, 40));
    QImage dense = noisyImage(64, 33);
    // 11811 dots per metre divided by 39.37 inches per metre is about 300 dpi, and the Y value of
    // 3937 is about 100 dpi. The unequal densities must be written identically.
    dense.setDotsPerMeterX(11811); // 300 dpi
    dense.setDotsPerMeterY(3937);
    QImage described = noisyImage(16, 16);
    // Attached text must be handled identically by both encoders as well.
    described.setText(QStringLiteral("Description"), QStringLiteral("说明"));
    const QList<QImage> images{noisyImage(752, 300),
                               noisyImage(1, 1),
                               translucent,
                               translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                               dense,
                               described,
                               noisyImage(40, 30).convertToFormat(QImage::Format_Grayscale8)};
    for (int i = 0; i < images.size(); ++i) {
        // -1 and 120 lie outside 0..100, so out-of-range qualities must be treated exactly as Qt's
        // writer treats them.
        for (int quality : {0, 50, 80, 100, -1, 120}) {
            QByteArray qt;
            QBuffer buffer(&qt);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            QVERIFY(writer.write(images[i]));
            QVERIFY2(jpegBytes(images[i], quality) == qt,
                     qPrintable(QStringLiteral("picture %1, quality %2").arg(i).arg(quality)));
        }
    }
    QVERIFY(jpegBytes(QImage(), 80).isEmpty());
}

void ImageFilesTest::failedConversionLeavesTargetAlone_data()
{
    QTest::addColumn<QString>("bmp");
    QTest::addColumn<QString>("jpg");
    QTest::newRow("missing bmp") << "missing.bmp"
                                 << "out.jpg";
    QTest::newRow("not a picture") << "garbage.bmp"
                                   << "out.jpg";
    QTest::newRow("folder missing") << "ok.bmp"
                                    << "no/such/dir/out.jpg";
}

void ImageFilesTest::failedConversionLeavesTargetAlone()
{
    QFETCH(QString, bmp);
    QFETCH(QString, jpg);
    {
        QFile garbage(path("garbage.bmp"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("BM not really a bitmap");
    }
    QVERIFY(saveBmp(noisyImage(8, 8), path("ok.bmp")));

    // With no earlier file nothing may appear; an earlier file must survive.
    QFile::remove(path(jpg));
    QVERIFY(!BmpFileToJpg(path(bmp), path(jpg), 80));
    QVERIFY(!QFile::exists(path(jpg)));

    // The missing-folder row is skipped here, because no earlier file can exist in a folder that
    // does not exist.
    if (bmp != QLatin1String("ok.bmp")) {
        QVERIFY(BmpFileToJpg(path("ok.bmp"), path(jpg), 80));
        const QByteArray before = contents(path(jpg));
        QVERIFY(!BmpFileToJpg(path(bmp), path(jpg), 80));
        QCOMPARE(contents(path(jpg)), before);
    }
}

void ImageFilesTest::pictureAboveReaderLimitConverts()
{
    // Taller than a 30,000-pixel page and, at four bytes a pixel, above the
    // reader's default allocation limit.
    const int limitBefore = QImageReader::allocationLimit();
    QImage tall(752, 46000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QVERIFY(saveBmp(tall, path("tall.bmp")));
    // Releases the large picture before converting, so the test does not hold two copies in
    // memory.
    tall = QImage();

    QVERIFY(BmpFileToJpg(path("tall.bmp"), path("tall.jpg"), 80));
    // QImageReader::size reads only the header, so the check does not decode the whole JPEG.
    QCOMPARE(QImageReader(path("tall.jpg")).size(), QSize(752, 46000));
    QCOMPARE(QImageReader::allocationLimit(), limitBefore);
}

void ImageFilesTest::writeFailureLeavesPicturesAlone_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;    // every write fails
    QTest::newRow("short write") << false; // the first write stops short
}

void ImageFilesTest::writeFailureLeavesPicturesAlone()
{
    QFETCH(bool, fullDisk);
    // A small picture's bytes wait in a write buffer until the very end; a
    // larger one's (over 256 KB) go out chunk by chunk.
    QVERIFY(saveBmp(noisyImage(8, 8), path("src.bmp")));
    QVERIFY(saveBmp(noisyImage(400, 400), path("large.bmp")));
    test::SmallFileSystem fs;
    // Only the full-disk row needs the mount; the short-write row uses a size limit and runs
    // anywhere.
    if (fullDisk && !fs.mounted())
        QSKIP("mounting a small tmpfs needs root");
    // Full-disk targets live on the small file system, while short-write targets stay in m_dir.
    const auto target = [&](const char *name) { return fullDisk ? fs.path(name) : path(name); };
    const QByteArray old = "old picture";
    // Both targets hold known old bytes before the failures begin, so any partial overwrite would
    // show.
    for (const char *name : {"old.bmp", "old.jpg"}) {
        QFile f(target(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    std::unique_ptr<test::FileSizeLimit> limit;
    // The file system is filled only after the old files exist.
    if (fullDisk)
        fs.fill();
    else
        limit = std::make_unique<test::FileSizeLimit>(64);
    QList<bool> saved;
    // Each size goes both to BMP and to JPEG, giving four saves that must all fail.
    for (int side : {8, 400}) {
        saved << saveBmp(noisyImage(side, side), target("old.bmp"));
        saved << BmpFileToJpg(path(side == 8 ? "src.bmp" : "large.bmp"), target("old.jpg"), 100);
    }
    // The limit is dropped before reading the files back, so the checks themselves are not cut
    // short.
    limit.reset();
    QCOMPARE(saved, QList<bool>(4, false));
    QCOMPARE(test::fileBytes(target("old.bmp")), old);
    QCOMPARE(test::fileBytes(target("old.jpg")), old);
    if (fullDisk)
        QCOMPARE(fs.entries(), (QStringList{"filler", "old.bmp", "old.jpg"}));
}

LANQI_CORE_TEST_MAIN(ImageFilesTest)
#include "image_files_test.moc"
