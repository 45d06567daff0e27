#include "PackageBuilder.h"
#include "PackagesLock.h"
#include "ProcessControl.h"
#include "ReleaseSwap.h"
#include "TestSupport.h"
#include "UpdateFixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// An installed copy whose helper is the real one and whose application is the fake app.
struct RealInstall : UpdateFixture {
    RealInstall()
    {
        fs::copy_file(UPDATE_HELPER_EXECUTABLE, root / Updater::helperFileName(), fs::copy_options::overwrite_existing);
        fs::copy_file(FAKE_APP_EXECUTABLE, root / "current" / MainExe, fs::copy_options::overwrite_existing);
        PackageBuilder::writeFile(root / "current" / "old-only.txt", "old");
    }

    fs::path package(const std::string &version, std::map<std::string, PackageBuilder::Entry> extra = {})
    {
        extra[MainExe] = {PackageBuilder::readFile(FAKE_APP_EXECUTABLE), 0755};
        const fs::path file = root / "packages" / (std::string(Id) + "-" + version + "-full.nupkg");
        PackageBuilder::writePackage(file, Id, version, MainExe, extra);
        return file;
    }

    std::string installedVersion() const { return layout().manifest.versionText; }

    // Runs the helper to its end; returns its exit code.
    int runHelper(const QStringList &arguments, QProcess *started = nullptr)
    {
        QProcess own;
        QProcess &helper = started ? *started : own;
        helper.start(QString::fromStdString((root / Updater::helperFileName()).string()), arguments);
        EXPECT_TRUE(helper.waitForFinished(30000));
        return helper.exitCode();
    }

    // The restarted application's report line, once it is there.
    std::string report()
    {
        const fs::path file = root / "report.txt";
        TestSupport::runUntil([&] { return fs::exists(file) && PackageBuilder::readFile(file).find('\n') != std::string::npos; },
                              10000);
        return fs::exists(file) ? PackageBuilder::readFile(file) : std::string();
    }

    bool scratchLeft() const
    {
        const fs::path scratch = root / "packages" / "VelopackTemp";
        return fs::exists(scratch) && !fs::is_empty(scratch);
    }
};

// Runs only when started as the application a helper waits for: this test binary again.
TEST(ApplicationProbe, Run)
{
    if (qEnvironmentVariableIsEmpty("TAMSEL_APPLICATION_PROBE"))
        GTEST_SKIP() << "started by the helper tests as an application to wait for";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

TEST(ApplyHelperTest, WaitsForTheApplicationThenSwapsInTheNewReleaseAndRestartsIt)
{
    RealInstall install;
    // Longer than 255 bytes in all, as deep folders make.
    const std::string deepName = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f') + ".txt";
    // A Windows release holds no links: there the package is one without them.
    const fs::path package = install.package("1.1.0", {{deepName, {"deep"}}, {"data/notes.txt", {"notes"}},
#ifndef _WIN32
                                                        {"latest.txt.__symlink", {"data/notes.txt"}},
                                                        // a link to a link that comes later, and one to a folder
                                                        {"a-link.__symlink", {"latest.txt"}}, {"docs.__symlink", {"data/"}},
#endif
                                                        {"Squirrel.exe", {"updater"}}, {"TamSel_ExecutionStub.exe", {"stub"}}});

    // The "application" the helper waits for: a real process that ends a moment later.
    qputenv("TAMSEL_APPLICATION_PROBE", "1");
    const auto application = Updater::startDetached(QCoreApplication::applicationFilePath().toStdString(),
                                                     {"--gtest_filter=ApplicationProbe.Run"}, install.root);
    qunsetenv("TAMSEL_APPLICATION_PROBE");
    ASSERT_TRUE(application);

    QProcess helper;
    helper.start(QString::fromStdString((install.root / "Update").string()),
                 {"apply", "--package", QString::fromStdString(package.string()), "--waitPid",
                  QString::number(*application), "--verbose", "--rootDir", "/ignored", "--", "a", "b c", "--d"});
    ASSERT_TRUE(helper.waitForStarted());
    // While the application runs, nothing is touched.
    EXPECT_FALSE(helper.waitForFinished(700));
    EXPECT_EQ(install.installedVersion(), "1.0.0");
    EXPECT_TRUE(Updater::isProcessRunning(*application));

    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0) << PackageBuilder::readFile(install.root / "velopack.log");
    EXPECT_FALSE(Updater::isProcessRunning(*application));

    EXPECT_EQ(install.installedVersion(), "1.1.0");
    const fs::path current = install.root / "current";
    EXPECT_EQ(PackageBuilder::readFile(current / "data" / "notes.txt"), "notes");
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(current / "latest.txt"));
    EXPECT_EQ(PackageBuilder::readFile(current / "latest.txt"), "notes");
    EXPECT_EQ(PackageBuilder::readFile(current / "a-link"), "notes");
    EXPECT_EQ(PackageBuilder::readFile(current / "docs" / "notes.txt"), "notes");
#endif
    EXPECT_EQ(PackageBuilder::readFile(current / deepName), "deep");
    EXPECT_FALSE(fs::exists(current / "old-only.txt")); // a whole new folder, not a merge
    EXPECT_FALSE(fs::exists(current / "Squirrel.exe"));
    EXPECT_FALSE(fs::exists(current / "TamSel_ExecutionStub.exe"));
    EXPECT_FALSE(install.scratchLeft());

    EXPECT_EQ(install.report(), "1.1.0|true|a|b c|--d\n");
}

TEST(ApplyHelperTest, LeavesTheInstalledReleaseWholeWhenThePackageIsBad)
{
    struct Case {
        const char *what;
        std::function<fs::path(RealInstall &)> makePackage;
    };
    const std::vector<Case> cases{
        {"damaged entry",
         [](RealInstall &install) {
             // Random bytes do not compress, so the data after the entry's local header is theirs.
             std::mt19937 random(7);
             std::string noise(20000, '\0');
             for (char &c : noise)
                 c = static_cast<char>(random());
             const fs::path file = install.package("1.1.0", {{"data/big.bin", {noise}}});
             std::string bytes = PackageBuilder::readFile(file);
             const auto at = bytes.find("lib/app/data/big.bin");
             bytes[at + 20 + 5000] ^= 0x55;
             PackageBuilder::writeFile(file, bytes);
             return file;
         }},
        {"entry climbing out of the folder",
         [](RealInstall &install) { return install.package("1.1.0", {{"../../escaped.txt", {"x"}}}); }},
        {"link pointing out of the folder",
         [](RealInstall &install) { return install.package("1.1.0", {{"out.__symlink", {"../../.."}}}); }},
        {"links that climb out only on disk",
         [](RealInstall &install) {
             return install.package("1.1.0", {{"s.__symlink", {"./"}}, {"up.__symlink", {"s/s/s/s/../../../../"}}});
         }},
        {"link to nothing", [](RealInstall &install) { return install.package("1.1.0", {{"gone.__symlink", {"missing.txt"}}}); }},
        {"entry name of 4096 bytes",
         [](RealInstall &install) { return install.package("1.1.0", {{std::string(4096 - 8, 'n'), {"x"}}}); }},
        {"program named outside the folder",
         [](RealInstall &install) {
             // Where the staged release's "../../../outside.txt" lands: the root of the copy.
             PackageBuilder::writeFile(install.root / "outside.txt", "#!/bin/sh\ntouch \"$0.ran\"\n");
             const fs::path file = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
             PackageBuilder::writeZip(
                 file, {{"TamSel.nuspec", {PackageBuilder::manifestXml("TamSel", "1.1.0", "../../../outside.txt")}},
                        {"lib/app/TamSel.exe", {PackageBuilder::readFile(FAKE_APP_EXECUTABLE), 0755}}});
             return file;
         }},
        {"zip bomb",
         [](RealInstall &install) {
             // 32 MiB of zeros deflate to some 32 KiB.
             const fs::path file = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
             PackageBuilder::writeZip(file, {{"TamSel.nuspec", {PackageBuilder::manifestXml("TamSel", "1.1.0", "TamSel.exe")}},
                                             {"lib/app/TamSel.exe", {"program", 0755}},
                                             {"lib/app/zeros.bin", {std::string(32 << 20, '\0')}}});
             return file;
         }},
        {"not a zip",
         [](RealInstall &install) {
             const fs::path file = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
             PackageBuilder::writeFile(file, "PK not really");
             return file;
         }},
        {"no main program",
         [](RealInstall &install) {
             const fs::path file = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
             PackageBuilder::writeZip(file, {{"TamSel.nuspec", {PackageBuilder::manifestXml("TamSel", "1.1.0", "TamSel.exe")}},
                                             {"lib/app/readme.txt", {"x"}}});
             return file;
         }},
    };
    for (const auto &c : cases) {
        RealInstall install;
        const fs::path package = c.makePackage(install);
        const int exitCode = install.runHelper({"apply", "--package", QString::fromStdString(package.string()), "--", "x"});
        EXPECT_NE(exitCode, 0) << c.what;
        EXPECT_EQ(install.installedVersion(), "1.0.0") << c.what;
        EXPECT_EQ(PackageBuilder::readFile(install.root / "current" / "old-only.txt"), "old") << c.what;
        EXPECT_FALSE(fs::exists(install.root / "escaped.txt")) << c.what;
        EXPECT_FALSE(fs::exists(install.temp.path().toStdString() + "/escaped.txt")) << c.what;
        EXPECT_FALSE(install.scratchLeft()) << c.what;
        if (fs::exists(install.root / "outside.txt")) {
            EXPECT_EQ(fs::status(install.root / "outside.txt").permissions() & fs::perms::owner_exec, fs::perms::none) << c.what;
        }
        // The old release is started again, as asked.
        EXPECT_EQ(install.report(), "1.0.0|true|x\n") << c.what;
    }
}

// What a helper ended between its two renames leaves: current/ set aside, a staged release
// beside it, no current/ at all.
TEST(ApplyHelperTest, ItsNextStartPutsBackWhatAnEndedApplySetAside)
{
    RealInstall install;
    const fs::path setAside = Updater::setAsideFolder(install.root);
    fs::create_directories(setAside.parent_path());
    fs::rename(install.root / "current", setAside);
    PackageBuilder::writeFile(Updater::scratchFolder(install.root) / "tmp_0123456789abcdef" / "TamSel.exe", "staged");

    // A package that cannot be installed: what is left afterwards is the recovered release.
    const fs::path damaged = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
    PackageBuilder::writeFile(damaged, "PK not really");
    EXPECT_NE(install.runHelper({"apply", "--package", QString::fromStdString(damaged.string()), "--", "x"}), 0);
    EXPECT_EQ(install.installedVersion(), "1.0.0") << PackageBuilder::readFile(install.root / "velopack.log");
    EXPECT_EQ(PackageBuilder::readFile(install.root / "current" / "old-only.txt"), "old");
    EXPECT_FALSE(install.scratchLeft());
    EXPECT_EQ(install.report(), "1.0.0|true|x\n");

    // Leftovers beside a current/ that is in place just go, and the update goes ahead.
    fs::create_directories(setAside);
    PackageBuilder::writeFile(Updater::scratchFolder(install.root) / "tmp_fedcba9876543210" / "TamSel.exe", "staged");
    const fs::path package = install.package("1.1.0");
    EXPECT_EQ(install.runHelper({"apply", "--package", QString::fromStdString(package.string()), "--norestart"}), 0);
    EXPECT_EQ(install.installedVersion(), "1.1.0");
    EXPECT_FALSE(install.scratchLeft());
}

TEST(ApplyHelperTest, PicksTheNewestPackageAndFailsFastWhileAnotherUpdateRuns)
{
    RealInstall install;
    install.package("1.2.0");
    install.package("1.1.0");
    {
        const auto lock = Updater::PackagesLock::tryAcquire(install.root / "packages");
        ASSERT_TRUE(lock);
        EXPECT_NE(install.runHelper({"apply", "--norestart"}), 0);
        EXPECT_EQ(install.installedVersion(), "1.0.0");
    }
    EXPECT_EQ(install.runHelper({"apply", "--norestart"}), 0);
    EXPECT_EQ(install.installedVersion(), "1.2.0");
    EXPECT_FALSE(fs::exists(install.root / "report.txt"));

    EXPECT_NE(install.runHelper({"start"}), 0); // only "apply" is offered
}

} // namespace
