#include "SemanticVersion.h"
#include "StartupHook.h"

#include <gtest/gtest.h>

namespace {

struct HookCase {
    std::vector<std::string> arguments;
    std::optional<int> exitCode;
};

TEST(StartupHookTest, EndsTheProcessOnlyForHookInvocations)
{
    const std::vector<HookCase> cases{
        {{}, std::nullopt},
        {{"tamsel://login?code=1&state=2"}, std::nullopt},
        {{"--veloapp-install"}, std::nullopt}, // no version: not a hook call
        {{"--veloapp-install", "1.2.3"}, 0},
        {{"--VeloApp-Updated", "1.2.3-beta.1+build.5"}, 0},
        {{"--veloapp-obsolete", "0.0.1", "extra"}, 0},
        {{"--veloapp-uninstall", "10.20.30"}, 0},
        {{"--veloapp-install", "1.2"}, 255},
        {{"--veloapp-updated", "01.2.3"}, 255},
        {{"--veloapp-updated", ""}, 255},
        {{"--veloapp-updated", "1.2.3-"}, 255},
        {{"--squirrel-install", "1.2.3"}, 0},
        {{"--squirrel-firstrun", "1.2.3"}, std::nullopt},
        {{"--SQUIRREL-UNINSTALL", "not a version"}, 0},
        {{"--veloapp-firstrun", "1.2.3"}, std::nullopt},
        {{"1.2.3", "--veloapp-install"}, std::nullopt},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const auto &argument : c.arguments)
            shown += "[" + argument + "]";
        EXPECT_EQ(Updater::startupHookExitCode(c.arguments), c.exitCode) << shown;
    }
}

TEST(SemanticVersionTest, ParsesTheStrictFormOnly)
{
    const auto version = Updater::SemanticVersion::parse("1.20.3-rc.1.x-y+sha.5");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->minor, 20u);
    EXPECT_EQ(version->patch, 3u);
    EXPECT_EQ(version->prerelease, (std::vector<std::string>{"rc", "1", "x-y"}));
    EXPECT_EQ(version->metadata, "sha.5");

    for (const char *bad : {"1", "1.2", "1.2.3.4", "a.b.c", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3-a_b",
                            " 1.2.3", "1.2.-3", "99999999999999999999.0.0"})
        EXPECT_FALSE(Updater::SemanticVersion::parse(bad)) << bad;
    EXPECT_TRUE(Updater::SemanticVersion::parse("0.0.0-0a+01"));
}

} // namespace
