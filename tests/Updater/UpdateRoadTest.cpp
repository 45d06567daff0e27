#include "FeedServer.h"
#include "PackageBuilder.h"
#include "TestSupport.h"
#include "UpdateFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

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

// A release the helper cannot install (its package lacks the program) while the feed still
// offers it: the old release is started again once, and that run does not fetch and hand over
// the same release again, which would restart the program over and over.
TEST(UpdateRoadTest, AReleaseThatCannotBeInstalledIsNotTriedAgainInTheRunAfter)
{
    UpdateFixture install;
    fs::copy_file(UPDATE_HELPER_EXECUTABLE, install.root / Updater::helperFileName(), fs::copy_options::overwrite_existing);
    const fs::path program = install.root / "current" / UpdateFixture::MainExe;
    fs::copy_file(UPDATING_APP_EXECUTABLE, program, fs::copy_options::overwrite_existing);
    const std::string fileName = "TamSel-1.1.0-full.nupkg";
    PackageBuilder::writeZip(install.feed / fileName,
                             {{"TamSel.nuspec", {PackageBuilder::manifestXml(UpdateFixture::Id, "1.1.0", UpdateFixture::MainExe)}},
                              {"lib/app/readme.txt", {"no program"}}});
    install.writeIndex({install.listed("1.1.0", fileName)});
    FeedServer server(install.feed);

    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("UPDATE_ROAD_FEED"), QString::fromStdString(server.feedUrl()));
    environment.remove(QStringLiteral("VELOPACK_RESTART"));
    first.setProcessEnvironment(environment);
    first.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);

    const fs::path report = install.root / "report.txt";
    const std::string expected = "1.0.0|-\n1.0.0|true\nskipped\n";
    TestSupport::runUntil([&] { return fs::exists(report) && PackageBuilder::readFile(report).size() >= expected.size(); }, 20000);
    EXPECT_EQ(PackageBuilder::readFile(report).substr(0, expected.size() + 20), expected)
        << PackageBuilder::readFile(install.root / "velopack.log");
    EXPECT_EQ(install.layout().manifest.versionText, "1.0.0");
    EXPECT_EQ(server.requests().size(), 2u); // the index and the package, once
}

} // namespace
