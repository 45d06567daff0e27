#include "AwaitTask.h"
#include "FeedServer.h"
#include "LogCapture.h"
#include "ProcessControl.h"
#include "Services/UpdateCheck.h"
#include "TestSupport.h"
#include "UpdateFixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// An installed copy whose helper writes down how it was called and then either stays a moment
// (as a helper waiting for the application does) or ends at once.
struct CheckInstall : UpdateFixture {
    explicit CheckInstall(bool helperStays = true) { useRecordingHelper(helperStays); }
};

struct Outcome {
    std::string log;
    std::optional<int> exitCode;
};

Outcome runCheck(const QString &feed, std::optional<Updater::InstalledLayout> layout)
{
    LogCapture capture;
    Outcome outcome;
    awaitTask(UpdateCheck::CheckForUpdatesAsync({feed, std::move(layout), [&](int code) { outcome.exitCode = code; }}));
    outcome.log = capture.text();
    return outcome;
}

TEST(UpdateCheckTest, InstallsANewerReleaseAndEndsTheProcess)
{
    CheckInstall install;
    install.writeIndex({install.publish("1.1.0")});
    FeedServer server(install.feed);

    const auto outcome = runCheck(QString::fromStdString(server.feedUrl()), install.layout());
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.log, "info|newVersion download completed\n");
    EXPECT_EQ(PackageBuilder::readFile(install.root / "helper-args.txt"),
              "apply\n--package\n" + fs::path(install.root / "packages" / "TamSel-1.1.0-full.nupkg").make_preferred().string() + "\n--waitPid\n"
                  + std::to_string(Updater::currentProcessId()) + "\n");
}

TEST(UpdateCheckTest, LogsWhyNothingWasInstalledAndRunsOn)
{
    struct Case {
        const char *what;
        std::function<QString(CheckInstall &, std::unique_ptr<FeedServer> &)> prepare;
        bool installed;
        std::string logStart;
    };
    const auto serve = [](CheckInstall &install, std::unique_ptr<FeedServer> &server) {
        server = std::make_unique<FeedServer>(install.feed);
        return QString::fromStdString(server->feedUrl());
    };
    const std::vector<Case> cases{
        {"nothing newer",
         [&](CheckInstall &install, auto &server) {
             install.writeIndex({install.publish("1.0.0")});
             return serve(install, server);
         },
         true, "info|newVersion is null\n"},
        {"not installed",
         [&](CheckInstall &install, auto &server) {
             install.writeIndex({install.publish("1.1.0")});
             return serve(install, server);
         },
         false, "error|App This is not an installed version"},
        {"no network", [](CheckInstall &, auto &) { return QStringLiteral("http://127.0.0.1:9/client/app/tamsel/win"); },
         true, "error|App failed to update"},
        {"bad feed",
         [&](CheckInstall &install, auto &server) {
             PackageBuilder::writeFile(install.feed / "releases.win.json", "<html>");
             return serve(install, server);
         },
         true, "error|App failed to update"},
        {"unreadable package the checksum vouches for",
         [&](CheckInstall &install, auto &server) {
             PackageBuilder::writeFile(install.feed / "TamSel-1.1.0-full.nupkg", "PK not really");
             install.writeIndex({install.listed("1.1.0", "TamSel-1.1.0-full.nupkg")});
             return serve(install, server);
         },
         true, "error|App failed to update"},
        {"package of another release than listed",
         [&](CheckInstall &install, auto &server) {
             PackageBuilder::writePackage(install.feed / "TamSel-1.1.0-full.nupkg", UpdateFixture::Id, "1.2.0",
                                          UpdateFixture::MainExe);
             install.writeIndex({install.listed("1.1.0", "TamSel-1.1.0-full.nupkg")});
             return serve(install, server);
         },
         true, "error|App failed to update"},
        {"tampered package",
         [&](CheckInstall &install, auto &server) {
             auto asset = install.publish("1.1.0");
             asset["SHA256"] = std::string(64, '0');
             install.writeIndex({asset});
             return serve(install, server);
         },
         true, "error|App failed to update"},
    };
    for (const auto &c : cases) {
        CheckInstall install;
        std::unique_ptr<FeedServer> server;
        const QString feed = c.prepare(install, server);
        const auto outcome = runCheck(feed, c.installed ? std::optional(install.layout()) : std::nullopt);
        EXPECT_EQ(outcome.exitCode, std::nullopt) << c.what;
        EXPECT_EQ(outcome.log.substr(0, c.logStart.size()), c.logStart) << c.what << ": " << outcome.log;
        EXPECT_FALSE(fs::exists(install.root / "helper-args.txt")) << c.what;
        if (!c.installed) {
            EXPECT_TRUE(server->requests().empty()) << c.what;
        }
    }
}

TEST(UpdateCheckTest, SkipsTheCheckInTheRunAfterAFailedUpdate)
{
    CheckInstall install;
    install.writeIndex({install.publish("1.1.0")});
    FeedServer server(install.feed);
    LogCapture capture;
    std::optional<int> exitCode;
    awaitTask(UpdateCheck::CheckForUpdatesAsync(
        {QString::fromStdString(server.feedUrl()), install.layout(), [&](int code) { exitCode = code; }, true}));
    EXPECT_EQ(capture.text(), "info|The update check is skipped: the last update could not be installed\n");
    EXPECT_EQ(exitCode, std::nullopt);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(install.root / "helper-args.txt"));
}

TEST(UpdateCheckTest, RunsOnWhenTheHelperEndsAtOnce)
{
    CheckInstall install(false);
    install.writeIndex({install.publish("1.1.0")});
    FeedServer server(install.feed);
    const auto outcome = runCheck(QString::fromStdString(server.feedUrl()), install.layout());
    EXPECT_EQ(outcome.exitCode, std::nullopt);
    EXPECT_EQ(outcome.log.rfind("info|newVersion download completed\nerror|App failed to update", 0), 0u) << outcome.log;
    EXPECT_NE(outcome.log.find("exited too soon"), std::string::npos) << outcome.log;
}

TEST(UpdateCheckTest, FeedAddressEndsInTheChannelFolder)
{
    EXPECT_TRUE(UpdateCheck::FeedAddress().endsWith(QStringLiteral("/client/app/tamsel/win")));
    EXPECT_FALSE(UpdateCheck::FeedAddress().contains(QStringLiteral("//client")));
}

} // namespace
