/*
 * Checks the run-time loader: a LateLibrary opened by file name looks up functions by symbol into
 * typed function pointers, and why() names what could not be found. lateApi fills a struct of
 * pointers through a bind callback and gives null when the library cannot be loaded.
 */
#include "core/late_library.h"

#include <gtest/gtest.h>

using lanqi::lateApi;
using lanqi::LateLibrary;

namespace {

using Version = const char *(*)();

TEST(LateLibrary, FindsFunctionsAndSaysWhatIsMissing)
{
    // zlib is loaded by every Qt program, so it is there to be found.
    LateLibrary zlib(QStringLiteral("libz.so.1"));
    Version version = nullptr;
    EXPECT_TRUE(zlib.find(version, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STRNE(version(), "");
    EXPECT_TRUE(zlib.why().isEmpty());

    Version missing = nullptr;
    EXPECT_FALSE(zlib.find(missing, "lanqiNoSuchFunction"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(zlib.why().contains(QStringLiteral("lanqiNoSuchFunction"))) << zlib.why().toStdString();

    LateLibrary absent(QStringLiteral("liblanqi-no-such-library.so.9"));
    // version still holds zlibVersion from the lookup above, so the null here shows that a failed
    // find clears the pointer it was given.
    EXPECT_FALSE(absent.find(version, "zlibVersion"));
    EXPECT_EQ(version, nullptr);
    EXPECT_TRUE(absent.why().contains(QStringLiteral("liblanqi-no-such-library"))) << absent.why().toStdString();
}

struct AbsentApi {
    Version version = nullptr;
};

TEST(LateLibrary, AnApiThatCannotBeLoadedIsNullEveryTime)
{
    const auto bind = [](LateLibrary &l, AbsentApi &api) { return l.find(api.version, "zlibVersion"); };
    // The second call comes after a failed first one and must again give null and a reason.
    for (int i = 0; i < 2; ++i) {
        QString why;
        EXPECT_EQ(lateApi<AbsentApi>("liblanqi-no-such-library.so.9", bind, &why), nullptr);
        EXPECT_FALSE(why.isEmpty());
    }
}

} // namespace
