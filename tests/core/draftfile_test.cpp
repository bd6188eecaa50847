// Drafts as files: every text comes back as it was written, a file that is
// not a whole draft of this page and layout is never read as one, a write cut
// off by a kill leaves the previous draft whole, and the recent data files
// survive a restart.
#include "core/draftfile.h"
#include "core/recentfiles.h"
#include "core/settings.h"
#include "core/workfolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace lanqi;

namespace {

const QString Id = QStringLiteral("desc1");
const QString Version = QStringLiteral("3-0badcafe");

// A work folder and settings of the test's own.
class DraftFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorkFolder::setOverride(dir.filePath(QStringLiteral("work")));
        Settings::setFile(dir.filePath(QStringLiteral("lanqi.ini")));
    }
    void TearDown() override
    {
        WorkFolder::setOverride(QString());
        Settings::setFile(QString());
    }
    QTemporaryDir dir;
};

} // namespace

TEST(DraftFile, EveryTextComesBackAsWritten)
{
    const QStringList entries = {
        QString(),
        QStringLiteral("细节文案\r\n第二行\r\n"),
        QStringLiteral("lone\nLF and lone\rCR"),
        QStringLiteral("C:\\图片\\n1.jpg"), // a backslash before an n is no line break
        QStringLiteral("\\"),
        QStringLiteral("𠀀 outside GBK"),
        QStringLiteral("  blanks kept  "),
    };
    const DraftFile draft{Id, Version, entries};
    const QByteArray bytes = draftFileBytes(draft);
    // One entry a line, whatever it holds: a draft is read by lines.
    EXPECT_EQ(bytes.count("\r\n"), entries.size() + 5);
    const DraftRead read = parseDraftFile(bytes, Id, Version);
    ASSERT_EQ(read.status, DraftStatus::Ok);
    EXPECT_EQ(read.draft, draft);
}

TEST(DraftFile, AnythingButAWholeDraftOfThisLayoutIsNotRead)
{
    const QByteArray whole = draftFileBytes({Id, Version, {QStringLiteral("一"), QStringLiteral("二")}});
    QByteArray badEscape = whole;
    badEscape.replace("\xd2\xbb", "\\q"); // 一 in GB18030
    QByteArray wrongCount = whole;
    wrongCount.replace("\r\n2\r\n", "\r\n3\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        DraftStatus status;
    };
    // clang-format off
    const QList<Case> cases = {
        {"empty", QByteArray(), DraftStatus::Damaged},
        {"a data file", "a\r\nb\r\nc\r\nd\r\ne\r\n", DraftStatus::Damaged},
        {"cut in the last entry", whole.left(whole.indexOf("END") - 3), DraftStatus::Damaged},
        {"cut before the end line", whole.left(whole.indexOf("END")), DraftStatus::Damaged},
        {"end line without its line end", whole.left(whole.size() - 2), DraftStatus::Damaged},
        {"unknown escape", badEscape, DraftStatus::Damaged},
        {"count that does not match", wrongCount, DraftStatus::Damaged},
        {"another layout", draftFileBytes({Id, QStringLiteral("3-12345678"), {QStringLiteral("一")}}), DraftStatus::OtherVersion},
        {"another page", draftFileBytes({QStringLiteral("switch3"), Version, {QStringLiteral("一")}}), DraftStatus::OtherVersion},
    };
    // clang-format on
    for (const Case &c : cases) {
        const DraftRead read = parseDraftFile(c.bytes, Id, Version);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_TRUE(read.draft.entries.isEmpty()) << c.name;
    }
}

TEST_F(DraftFolder, UnreadDraftIsSetAsideAndTheNextOneIsWrittenAfresh)
{
    EXPECT_EQ(readDraft(Id, Version).status, DraftStatus::Missing);
    ASSERT_TRUE(writeDraft({Id, Version, {QStringLiteral("一")}}));
    EXPECT_EQ(readDraft(Id, QStringLiteral("other")).status, DraftStatus::OtherVersion);
    setDraftAside(Id);
    EXPECT_EQ(readDraft(Id, Version).status, DraftStatus::Missing);
    EXPECT_TRUE(QFile::exists(draftsFolder() + QStringLiteral("/desc1.ignored.draft")));
    ASSERT_TRUE(writeDraft({Id, Version, {QStringLiteral("二")}}));
    EXPECT_EQ(readDraft(Id, Version).draft.entries, QStringList{QStringLiteral("二")});
}

#ifdef Q_OS_UNIX
// A child writes two large drafts in turn as fast as it can and is killed at
// moments spread over a write; whatever the moment, the draft on disk is one
// of the two, whole.
TEST_F(DraftFolder, KillWhileWritingLeavesThePreviousDraftWhole)
{
    const DraftFile first{Id, Version, {QString(1 << 20, u'甲'), QStringLiteral("一")}};
    const DraftFile second{Id, Version, {QString(1 << 20, u'乙'), QStringLiteral("二")}};
    ASSERT_TRUE(writeDraft(first));
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                writeDraft(i % 2 ? first : second);
        }
        usleep(useconds_t(3000 + round * 7919 % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const DraftRead read = readDraft(Id, Version);
        ASSERT_EQ(read.status, DraftStatus::Ok) << "round " << round;
        EXPECT_TRUE(read.draft == first || read.draft == second) << "round " << round;
    }
}
#endif

TEST_F(DraftFolder, RecentFilesNewestFirstTenAtMostPerModuleAndKeptAcrossRuns)
{
    for (int i = 1; i <= 12; ++i)
        addRecentFile(Id, dir.filePath(QStringLiteral("f%1.clc").arg(i)));
    addRecentFile(Id, dir.filePath(QStringLiteral("f5.clc"))); // again: moves to the top, once
    addRecentFile(QStringLiteral("switch3"), dir.filePath(QStringLiteral("other.clc")));

    QStringList expected = {dir.filePath(QStringLiteral("f5.clc"))};
    for (int i = 12; expected.size() < MaxRecentFiles; --i)
        if (i != 5)
            expected << dir.filePath(QStringLiteral("f%1.clc").arg(i));
    EXPECT_EQ(recentFiles(Id), expected);
    EXPECT_EQ(recentFiles(QStringLiteral("switch3")), QStringList{dir.filePath(QStringLiteral("other.clc"))});
    // Kept in the program's own state file, never in the user's settings.
    EXPECT_FALSE(QFile::exists(Settings::file()));
    EXPECT_TRUE(QFile::exists(State::file()));
}

// Switch settings (drafts, live preview) read the usual words in any case;
// anything else reads as the key's default.
TEST_F(DraftFolder, SwitchSettingsReadTheUsualWords)
{
    const struct {
        const char *text;
        bool on;
    } cases[] = {{"false", false}, {" OFF ", false}, {"0", false}, {"No", false},  {"true", true},
                 {"on", true},     {"1", true},      {"YES", true}, {"maybe", true}, {"", true}};
    for (const auto &c : cases) {
        Settings::setText(keys::Drafts, QString::fromLatin1(c.text));
        EXPECT_EQ(draftsEnabled(), c.on) << c.text;
    }
    Settings::setOn(keys::Drafts, false);
    EXPECT_EQ(Settings::text(keys::Drafts), QStringLiteral("false"));
}
