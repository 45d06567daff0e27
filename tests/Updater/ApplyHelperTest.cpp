#include "PackageBuilder.h"
#include "PackagesLock.h"
#include "ProcessControl.h"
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
    const fs::path package = install.package("1.1.0", {{"data/notes.txt", {"notes"}}, {"latest.txt.__symlink", {"data/notes.txt"}},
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
    EXPECT_TRUE(fs::is_symlink(current / "latest.txt"));
    EXPECT_EQ(PackageBuilder::readFile(current / "latest.txt"), "notes");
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
        // The old release is started again, as asked.
        EXPECT_EQ(install.report(), "1.0.0|true|x\n") << c.what;
    }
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
