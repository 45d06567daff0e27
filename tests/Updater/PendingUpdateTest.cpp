#include "PackagesLock.h"
#include "PendingUpdate.h"
#include "ReleaseSwap.h"
#include "ProcessControl.h"
#include "TestSupport.h"
#include "UpdateFixture.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// An installed copy whose helper only writes down how it was called.
struct RecordingInstall : UpdateFixture {
    RecordingInstall() { useRecordingHelper(); }

    void addPackage(const std::string &version, const std::string &suffix = "-full")
    {
        PackageBuilder::writePackage(root / "packages" / (std::string(Id) + "-" + version + suffix + ".nupkg"), Id, version,
                                     MainExe);
    }

    std::string helperArguments()
    {
        const fs::path file = root / "helper-args.txt";
        TestSupport::runUntil([&] { return fs::exists(file); });
        return fs::exists(file) ? PackageBuilder::readFile(file) : std::string();
    }

    std::vector<std::string> packages() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(root / "packages"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(PendingUpdateTest, HandsAWaitingNewerPackageToTheHelperWithTheSameArguments)
{
    RecordingInstall install;
    install.addPackage("1.1.0");
    qunsetenv("VELOPACK_RESTART");
    qputenv("VELOPACK_FIRSTRUN", "true");

    std::vector<std::string> lines;
    const auto exitCode = Updater::runPendingUpdate(install.layout(), {"tamsel://login?code=1", "-x"},
                                                    [&](const std::string &line) { lines.push_back(line); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(install.helperArguments(), "apply\n--package\n" + fs::path(install.root / "packages" / "TamSel-1.1.0-full.nupkg").make_preferred().string()
                                             + "\n--waitPid\n" + std::to_string(Updater::currentProcessId())
                                             + "\n--\ntamsel://login?code=1\n-x\n");
    EXPECT_EQ(std::getenv("VELOPACK_FIRSTRUN"), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Applying the pending update to 1.1.0");
}

TEST(PendingUpdateTest, GoesOnAndTidiesPackagesOtherwise)
{
    struct Case {
        const char *what;
        std::vector<std::string> extraPackages; // versions, "-delta" for a delta
        bool restarted;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases{
        {"nothing newer", {"0.9.0"}, false, {"TamSel-1.0.0-full.nupkg"}},
        {"restart after an install", {"1.1.0"}, true, {"TamSel-1.0.0-full.nupkg", "TamSel-1.1.0-full.nupkg"}},
        {"deltas and older fulls go", {"0.8.0", "1.0.0-delta"}, false, {"TamSel-1.0.0-full.nupkg"}},
    };
    for (const auto &c : cases) {
        RecordingInstall install;
        for (const auto &version : c.extraPackages) {
            if (version.ends_with("-delta"))
                install.addPackage(version.substr(0, version.size() - 6), "-delta");
            else
                install.addPackage(version);
        }
        if (c.restarted)
            qputenv("VELOPACK_RESTART", "true");
        EXPECT_EQ(Updater::runPendingUpdate(install.layout(), {"a"}), std::nullopt) << c.what;
        EXPECT_EQ(std::getenv("VELOPACK_RESTART"), nullptr) << c.what;
        EXPECT_EQ(install.packages(), c.kept) << c.what;
        EXPECT_FALSE(fs::exists(install.root / "helper-args.txt")) << c.what;
    }
}

TEST(PendingUpdateTest, PutsBackASetAsideReleaseAndClearsLeftoversUnlessAnUpdateRuns)
{
    RecordingInstall install;
    const auto layout = install.layout();
    const fs::path scratch = Updater::scratchFolder(install.root);
    const auto leaveBehind = [&] {
        PackageBuilder::writeFile(scratch / "tmp_0123456789abcdef" / "TamSel.exe", "staged");
        fs::rename(install.root / "current", Updater::setAsideFolder(install.root));
    };

    leaveBehind();
    {
        // An update under way holds the lock: its folders are not touched.
        const auto lock = Updater::PackagesLock::tryAcquire(install.root / "packages");
        ASSERT_TRUE(lock);
        EXPECT_EQ(Updater::runPendingUpdate(layout, {"a"}), std::nullopt);
        EXPECT_FALSE(fs::exists(install.root / "current"));
        EXPECT_TRUE(fs::exists(scratch / "tmp_0123456789abcdef"));
    }
    std::vector<std::string> lines;
    EXPECT_EQ(Updater::runPendingUpdate(layout, {"a"}, [&](const std::string &line) { lines.push_back(line); }), std::nullopt);
    EXPECT_EQ(install.layout().manifest.versionText, "1.0.0");
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_EQ(lines, std::vector<std::string>{"Put back the release an interrupted update had set aside"});
}

TEST(PendingUpdateTest, NothingHappensOutsideAnInstalledCopy)
{
    // The test program itself lives in a build folder.
    EXPECT_FALSE(Updater::InstalledLayout::ofThisProcess());
    EXPECT_EQ(Updater::runPendingUpdate({"a"}), std::nullopt);
}

} // namespace
