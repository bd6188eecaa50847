// Saves that never lie: a write the disk cannot take fails the save and leaves
// the old file as it was.
#include "core/datafile.h"
#include "core/savefile.h"
#include "support/fullfs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanqi;
using lanqi::test::fileBytes;

namespace {

// Small enough to sit in a write buffer until commit, and larger than one.
const QList<QByteArray> Payloads = {QByteArray(100, 'n'), QByteArray(200000, 'N')};
const QByteArray Old = "old content\r\n";

} // namespace

TEST(SaveFile, FullDiskLeavesTheOldFileAndNothingElse)
{
    test::SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root; FileSizeLimit covers the rest";
    ASSERT_TRUE(fs.put(QStringLiteral("existing.clc"), Old));
    fs.fill();
    const QString target = fs.path(QStringLiteral("existing.clc"));
    for (const QByteArray &bytes : Payloads) {
        QString why;
        EXPECT_FALSE(saveFile(target, bytes, &why)) << bytes.size();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(fileBytes(target), Old) << bytes.size();
        EXPECT_EQ(fs.entries(), (QStringList{QStringLiteral("existing.clc"), QStringLiteral("filler")}));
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
    ASSERT_TRUE(saveFile(target, Old));
    for (const QByteArray &bytes : Payloads) {
        bool saved;
        {
            // The write stops short at 64 bytes, and the next one fails.
            test::FileSizeLimit limit(64);
            saved = saveFile(target, bytes);
        }
        EXPECT_FALSE(saved) << bytes.size();
        EXPECT_EQ(fileBytes(target), Old) << bytes.size();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("existing.clc")});
    }
    ASSERT_TRUE(saveFile(target, Payloads.last()));
    EXPECT_EQ(fileBytes(target), Payloads.last());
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
