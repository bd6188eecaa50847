// Saves that never lie: a write the disk cannot take fails the save and leaves
// the old file as it was.
#include "core/datafile.h"
#include "core/savefile.h"
#include "support/fullfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanqi;
using lanqi::test::fileBytes;

namespace {

// Small enough to sit in a write buffer until commit, and larger than one.
const QList<QByteArray> Payloads = {QByteArray(100, 'n'), QByteArray(CheckedDevice::kChunk * 2 + 100, 'N')};
const QByteArray Old = "old content\r\n";
// Every failure behaves alike whether the save waits for the disk or not.
const Keep Keeps[] = {Keep::Synced, Keep::Scratch};

} // namespace

TEST(SaveFile, FullDiskLeavesTheOldFileAndNothingElse)
{
    test::SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root; FileSizeLimit covers the rest";
    ASSERT_TRUE(fs.put(QStringLiteral("existing.clc"), Old));
    fs.fill();
    const QString target = fs.path(QStringLiteral("existing.clc"));
    for (const Keep keep : Keeps) {
        for (const QByteArray &bytes : Payloads) {
            SaveError why;
            EXPECT_FALSE(saveFile(target, bytes, &why, keep)) << bytes.size();
            EXPECT_EQ(why.reason, SaveError::DiskFull) << qPrintable(why.system);
            EXPECT_EQ(cannotWriteMessage(target, why), QStringLiteral("无法写入文件：%1\n磁盘空间已满。").arg(target));
            EXPECT_EQ(fileBytes(target), Old) << bytes.size();
            EXPECT_EQ(fs.entries(), (QStringList{QStringLiteral("existing.clc"), QStringLiteral("filler")}));
        }
    }
    // The text and data file writers are the same road.
    EXPECT_FALSE(writeTextFile(target, QStringLiteral("x")));
    EXPECT_FALSE(writeDataFile(target, {QStringLiteral("x")}));
    EXPECT_EQ(fileBytes(target), Old);
}

TEST(SaveFile, ShortWriteLeavesTheOldFileAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("existing.clc"));
    for (const Keep keep : Keeps) {
        ASSERT_TRUE(saveFile(target, Old, nullptr, keep));
        for (const QByteArray &bytes : Payloads) {
            bool saved;
            SaveError why;
            {
                // The write stops short at 64 bytes, and the next one fails.
                test::FileSizeLimit limit(64);
                saved = saveFile(target, bytes, &why, keep);
            }
            EXPECT_FALSE(saved) << bytes.size();
            EXPECT_EQ(why.reason, SaveError::TooLarge) << qPrintable(why.system);
            EXPECT_EQ(fileBytes(target), Old) << bytes.size();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("existing.clc")});
        }
        ASSERT_TRUE(saveFile(target, Payloads.last(), nullptr, keep));
        EXPECT_EQ(fileBytes(target), Payloads.last());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("existing.clc")});
    }
}

TEST(SaveFile, LargeFileAScratchSaveReplacesGoesWhenAsked)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("picture.bmp"));
    const QByteArray first(1536 * 1024, 'a'), second(1536 * 1024, 'b');
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    ASSERT_TRUE(saveFile(target, first, nullptr, Keep::Scratch));
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(saveFile(target, second, nullptr, Keep::Scratch));
    EXPECT_EQ(fileBytes(target), second);
    EXPECT_EQ(reader.readAll(), first); // a reader of the old picture keeps it
    EXPECT_EQ(files().size(), 2);       // the old one under another name, for now
    waitForReplacedFiles();
    EXPECT_EQ(files(), QStringList{QStringLiteral("picture.bmp")});

    // Saved again and again, the old ones do not pile up.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saveFile(target, i % 2 ? first : second, nullptr, Keep::Scratch));
    EXPECT_LE(files().size(), 3); // the last one's, and the one before it if still being removed
    waitForReplacedFiles();
    EXPECT_EQ(files(), QStringList{QStringLiteral("picture.bmp")});

    // A synced save, and a scratch save over a small file, replace at once.
    ASSERT_TRUE(saveFile(target, first));
    EXPECT_EQ(files(), QStringList{QStringLiteral("picture.bmp")});
    ASSERT_TRUE(saveFile(target, Old));
    ASSERT_TRUE(saveFile(target, second, nullptr, Keep::Scratch));
    EXPECT_EQ(files(), QStringList{QStringLiteral("picture.bmp")});
    EXPECT_EQ(fileBytes(target), second);
}

TEST(SaveFile, SaverThatFailsPartWayKeepsTheTarget)
{
    // A download that breaks off: some bytes written, then given up.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("pack.rar"));
    ASSERT_TRUE(saveFile(target, Old));
    {
        FileSaver saver(target);
        ASSERT_TRUE(saver.open());
        ASSERT_TRUE(saver.write("partial"));
        saver.cancel();
        EXPECT_FALSE(saver.commit());
    }
    {
        FileSaver saver(target);
        ASSERT_TRUE(saver.open());
        ASSERT_TRUE(saver.write("never committed"));
    }
    EXPECT_EQ(fileBytes(target), Old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pack.rar")});
}

// A link at the name is never written through, whichever writer is used and
// whether it points at a file or at nothing yet; the link and what it points
// at stay as they were.
TEST(SaveFile, LinkAtTheNameIsRefusedNotFollowed)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(saveFile(elsewhere, Old));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    for (const QString &pointsAt : {elsewhere, missing}) {
        const QString link = dir.filePath(QStringLiteral("2-carousel.html"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(pointsAt, link));
        SaveError why;
        EXPECT_FALSE(saveFile(link, "new", &why));
        EXPECT_EQ(why.reason, SaveError::Link);
        EXPECT_FALSE(saveFile(link, "new", &why, Keep::Scratch));
        EXPECT_EQ(why.reason, SaveError::Link);
        EXPECT_TRUE(cannotWriteMessage(link, why).contains(QStringLiteral("符号链接")));
        EXPECT_FALSE(writeDataFile(link, {QStringLiteral("x")}, &why));
        EXPECT_FALSE(writeTextFile(link, QStringLiteral("x")));
        EXPECT_EQ(lastSaveError().reason, SaveError::Link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(fileBytes(elsewhere), Old);
        EXPECT_FALSE(QFile::exists(missing));
    }
}

TEST(SaveFile, FailuresSayWhy)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        SaveError::Reason reason;
        const char16_t *says;
    } cases[] = {
        {dir.filePath(QStringLiteral("no/such/folder/x.clc")), SaveError::NoFolder, u"文件夹不存在"},
        {folder, SaveError::IsFolder, u"同名的是一个文件夹"},
    };
    for (const Keep keep : Keeps) {
        for (const auto &c : cases) {
            SaveError why;
            EXPECT_FALSE(saveFile(c.path, "x", &why, keep)) << qPrintable(c.path);
            EXPECT_EQ(why.reason, c.reason) << qPrintable(c.path) << qPrintable(why.system);
            EXPECT_TRUE(cannotWriteMessage(c.path, why).section(u'\n', 1).contains(QString::fromUtf16(c.says)))
                << qPrintable(cannotWriteMessage(c.path, why));
        }
    }
}
