#include "FeedServer.h"
#include "PackageBuilder.h"
#include "TestSupport.h"
#include "UpdateFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The whole road between real processes: the installed 1.0.0 finds 1.1.0 on the loopback feed,
// downloads it, hands it to the real update helper and ends; the helper waits for it, installs
// 1.1.0 and starts it; the new release finds nothing newer.
TEST(UpdateRoadTest, AnInstalledCopyUpdatesItselfAndStartsAgain)
{
    UpdateFixture install;
    fs::copy_file(UPDATE_HELPER_EXECUTABLE, install.root / Updater::helperFileName(), fs::copy_options::overwrite_existing);
    const fs::path program = install.root / "current" / UpdateFixture::MainExe;
    fs::copy_file(UPDATING_APP_EXECUTABLE, program, fs::copy_options::overwrite_existing);
    install.writeIndex({install.publish("1.1.0", {{UpdateFixture::MainExe, {PackageBuilder::readFile(UPDATING_APP_EXECUTABLE), 0755}}}),
                        install.publish("1.0.0")});
    FeedServer server(install.feed);

    QProcess first;
    first.start(QString::fromStdString(program.string()), {QString::fromStdString(server.feedUrl())});
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);

    const fs::path report = install.root / "report.txt";
    const std::string expected = "1.0.0|-\n1.1.0|true\n";
    TestSupport::runUntil([&] { return fs::exists(report) && PackageBuilder::readFile(report) == expected; }, 20000);
    EXPECT_EQ(PackageBuilder::readFile(report), expected) << PackageBuilder::readFile(install.root / "velopack.log");
    EXPECT_EQ(install.layout().manifest.versionText, "1.1.0");

    // Left behind: only the installed release's package.
    std::vector<std::string> packages;
    for (const auto &entry : fs::directory_iterator(install.root / "packages"))
        packages.push_back(entry.path().filename().string());
    std::sort(packages.begin(), packages.end());
    EXPECT_EQ(packages, (std::vector<std::string>{".velopack_lock", "TamSel-1.1.0-full.nupkg"}));
    EXPECT_EQ(server.requests().size(), 2u);
}

} // namespace
