#include "ReleaseFeed.h"
#include "SemanticVersion.h"
#include "UpdateErrors.h"

#include <gtest/gtest.h>

namespace {

using Updater::ReleaseAsset;
using Updater::SemanticVersion;

SemanticVersion v(const char *text) { return *SemanticVersion::parse(text); }

TEST(VersionOrderTest, FollowsTheFeedOrder)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    const Case cases[]{
        {"1.0.0", "1.0.1", -1},          {"1.1.0-beta", "1.1.0", -1},       {"1.1.0-alpha", "1.1.0-beta", -1},
        {"1.1.0-beta.2", "1.1.0-beta.10", -1}, {"1.1.0-beta.2", "1.1.0-beta.x", -1}, {"1.1.0-beta", "1.1.0-beta.1", -1},
        {"1.1.0-BETA", "1.1.0-beta", 0}, {"1.1.0+abc", "1.1.0+def", 0},     {"1.10.0", "1.9.0", 1},
        {"2.0.0", "1.99.99", 1},         {"1.0.0-rc.1", "1.0.0-RC.1", 0},   {"1.0.0-a-b", "1.0.0-a", 1},
        {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000", -1},
    };
    for (const auto &c : cases) {
        const int order = Updater::compare(v(c.a), v(c.b));
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        const int reverse = Updater::compare(v(c.b), v(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(v("1.2.3-rc.1+meta").toString(), "1.2.3-rc.1");
}

TEST(ReleaseFeedTest, ReadsThePackersIndexTolerantly)
{
    const auto assets = Updater::parseReleaseFeed(R"({"assets":[
        {"PackageId":"TamSel","Version":"1.1.0","Type":"Full","FileName":"TamSel-1.1.0-full.nupkg",
         "SHA1":"AA","SHA256":"BB","Size":41877530,"NotesMarkdown":"## 1.1.0","NotesHTML":"<h2>1.1.0</h2>","Extra":[1]},
        /* comments are tolerated */
        {"packageid":"TamSel","VERSION":"1.1.0","type":2,"filename":"TamSel-1.1.0-delta.nupkg","sha1":"CC","size":12,
         "NotesHtml":"<p/>"},
        {"PackageId":"TamSel","Version":"1.2.0","Type":"Portable","FileName":"x.zip","SHA1":"DD","Size":1}
    ]})");
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].type, ReleaseAsset::Type::Full);
    EXPECT_EQ(assets[0].size, 41877530u);
    EXPECT_EQ(assets[0].sha256, "BB");
    EXPECT_EQ(assets[0].notesHtml, "<h2>1.1.0</h2>");
    EXPECT_EQ(assets[1].type, ReleaseAsset::Type::Delta);
    EXPECT_EQ(assets[1].fileName, "TamSel-1.1.0-delta.nupkg");
    EXPECT_EQ(assets[1].sha256, "");
    EXPECT_EQ(assets[1].notesHtml, "<p/>");
    EXPECT_EQ(assets[2].type, ReleaseAsset::Type::Other);

    EXPECT_TRUE(Updater::parseReleaseFeed("null").empty());
    EXPECT_TRUE(Updater::parseReleaseFeed(R"({"Assets":[]})").empty());
}

TEST(ReleaseFeedTest, RefusesAnIndexThatIsNotOne)
{
    for (const char *bad : {"", "<html>404</html>", R"({"Assets":[{"Version":"1.1"}]})", R"({"Assets":{}})",
                            R"([1,2])", R"({"Assets":[{"Version":"1.1.0","Size":-5}]})",
                            R"({"Assets":[{"Version":"1.1.0","FileName":7}]})", R"({"Assets":[)"}) {
        EXPECT_THROW(Updater::parseReleaseFeed(bad), Updater::UpdateError) << bad;
    }
}

ReleaseAsset asset(const char *version, ReleaseAsset::Type type = ReleaseAsset::Type::Full, const char *id = "TamSel")
{
    ReleaseAsset a;
    a.packageId = id;
    a.versionText = version;
    a.version = v(version);
    a.type = type;
    a.fileName = std::string(id) + "-" + version + (type == ReleaseAsset::Type::Delta ? "-delta" : "-full") + ".nupkg";
    return a;
}

TEST(UpdateDecisionTest, ChoosesTheHighestFullReleaseWhenNewer)
{
    using Type = ReleaseAsset::Type;
    struct Case {
        const char *installed;
        std::vector<ReleaseAsset> feed;
        std::optional<std::string> chosen; // its file name
    };
    const std::vector<Case> cases{
        {"1.0.0", {asset("1.1.0"), asset("1.1.0", Type::Delta), asset("1.0.0")}, "TamSel-1.1.0-full.nupkg"},
        {"1.0.0", {asset("1.0.0"), asset("1.1.0")}, "TamSel-1.1.0-full.nupkg"}, // feed order does not matter
        {"1.1.0", {asset("1.1.0"), asset("1.0.0")}, std::nullopt},              // equal
        {"1.1.0", {asset("1.0.0")}, std::nullopt},                              // older: no downgrade
        {"1.1.0", {asset("1.1.0-beta")}, std::nullopt},                         // a prerelease is older
        {"1.1.0-beta", {asset("1.1.0")}, "TamSel-1.1.0-full.nupkg"},
        {"1.1.0+a", {asset("1.1.0+b")}, std::nullopt},                          // metadata does not count
        {"1.0.0", {asset("2.0.0", Type::Delta)}, std::nullopt},                 // deltas only
        {"1.0.0", {asset("2.0.0", Type::Other)}, std::nullopt},
        {"1.0.0", {asset("1.2.0", Type::Full, "Renamed")}, "Renamed-1.2.0-full.nupkg"}, // id change allowed
        {"1.0.0", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto chosen = Updater::chooseUpdate(v(c.installed), c.feed);
        EXPECT_EQ(chosen ? std::optional(chosen->fileName) : std::nullopt, c.chosen) << "installed " << c.installed;
    }

    // Equal versions: the first one listed wins.
    auto first = asset("1.5.0");
    first.fileName = "first.nupkg";
    auto second = asset("1.5.0");
    second.fileName = "second.nupkg";
    EXPECT_EQ(Updater::chooseUpdate(v("1.0.0"), {first, second})->fileName, "first.nupkg");
}

} // namespace
