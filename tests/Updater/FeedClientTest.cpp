#include "AwaitTask.h"
#include "FeedServer.h"
#include "UpdateErrors.h"
#include "UpdateFixture.h"
#include "UpdateManager.h"

#include <QCoroTask>
#include <QUrlQuery>

#include <atomic>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using Updater::UpdateManager;

std::optional<Updater::ReleaseAsset> check(UpdateManager &manager)
{
    return awaitTask(manager.CheckForUpdatesAsync());
}

void download(UpdateManager &manager, const Updater::ReleaseAsset &asset)
{
    awaitTask(manager.DownloadUpdatesAsync(asset));
}

std::vector<std::string> packageFiles(const fs::path &packages)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(packages)) {
        if (entry.is_regular_file() && entry.path().filename() != ".velopack_lock")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FeedClientTest, FindsDownloadsAndVerifiesANewerRelease)
{
    UpdateFixture fixture;
    fixture.writeIndex({fixture.publish("1.1.0"), fixture.publish("1.0.0")});
    FeedServer server(fixture.feed);
    UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());

    const auto release = check(manager);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->versionText, "1.1.0");
    download(manager, *release);

    // The new package is kept, the old one and any scraps go.
    EXPECT_EQ(packageFiles(fixture.root / "packages"), std::vector<std::string>{"TamSel-1.1.0-full.nupkg"});
    EXPECT_TRUE(Updater::matchesChecksum(fixture.root / "packages" / "TamSel-1.1.0-full.nupkg", *release));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/client/app/tamsel/win/releases.win.json");
#ifdef _WIN32
    const std::string os = "win";
#else
    const std::string os = "linux";
#endif
    EXPECT_EQ(requests[0].query.find("os")->second, os);
    EXPECT_EQ(requests[0].query.find("id")->second, "TamSel");
    EXPECT_EQ(requests[0].query.find("localVersion")->second, "1.0.0");
    EXPECT_EQ(requests[0].query.count("arch"), 1u);
    EXPECT_EQ(requests[0].query.find("rid")->second, os + "-" + requests[0].query.find("arch")->second);
    EXPECT_EQ(requests[1].path, "/client/app/tamsel/win/TamSel-1.1.0-full.nupkg");
    EXPECT_TRUE(requests[1].query.empty());
    EXPECT_FALSE(requests[1].userAgent.empty());
}

TEST(FeedClientTest, OffersNothingWhenTheFeedIsNotNewer)
{
    for (const char *latest : {"1.0.0", "0.9.0", "1.0.0-beta", "1.0.0+other"}) {
        UpdateFixture fixture;
        fixture.writeIndex({fixture.publish(latest)});
        FeedServer server(fixture.feed);
        UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
        EXPECT_FALSE(check(manager)) << latest;
        EXPECT_EQ(server.requests().size(), 1u) << latest;
    }
}

TEST(FeedClientTest, AsksForTheIndexOfTheInstalledChannel)
{
    UpdateFixture fixture("1.0.0", "beta");
    fixture.writeIndex({fixture.publish("1.1.0")}, "win");
    FeedServer server(fixture.feed);
    UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
    // Only releases.win.json exists: another channel's copy finds no index and fails.
    EXPECT_THROW(check(manager), Updater::UpdateError);
    ASSERT_EQ(server.requests().size(), 2u); // the address as is, then lower-cased
    EXPECT_EQ(server.requests()[0].path, "/client/app/tamsel/win/releases.beta.json");
}

TEST(FeedClientTest, ReportsBadFeedsAndUnreachableHostsAsFailures)
{
    UpdateFixture fixture;
    PackageBuilder::writeFile(fixture.feed / "releases.win.json", "{\"Assets\":[{\"Version\":\"1.1\"}]}");
    {
        FeedServer server(fixture.feed);
        UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
        EXPECT_THROW(check(manager), Updater::UpdateError);
    }
    // A closed port on loopback: nobody answers.
    UpdateManager unreachable(QStringLiteral("http://127.0.0.1:9/client/app/tamsel/win"), fixture.layout());
    try {
        check(unreachable);
        ADD_FAILURE() << "no failure";
    } catch (const Updater::NotInstalledError &) {
        ADD_FAILURE() << "told as not installed";
    } catch (const Updater::UpdateError &) {
    }
}

TEST(FeedClientTest, ToldNotInstalledBeforeAnyRequest)
{
    UpdateFixture fixture;
    fixture.writeIndex({fixture.publish("1.1.0")});
    FeedServer server(fixture.feed);
    UpdateManager manager(QString::fromStdString(server.feedUrl()), std::nullopt);
    EXPECT_FALSE(manager.isInstalled());
    EXPECT_THROW(check(manager), Updater::NotInstalledError);
    Updater::ReleaseAsset asset;
    EXPECT_THROW(download(manager, asset), Updater::NotInstalledError);
    EXPECT_TRUE(server.requests().empty());

    // A program outside an installed layout, as a run from a build folder is.
    EXPECT_FALSE(Updater::InstalledLayout::forExecutable(fixture.feed / "TamSel.exe"));
    EXPECT_TRUE(Updater::InstalledLayout::forExecutable(fixture.root / "current" / "TamSel.exe"));
}

TEST(FeedClientTest, RefusesPackagesThatDoNotMatchTheFeed)
{
    struct Case {
        const char *what;
        std::function<void(nlohmann::json &, const fs::path &)> tamper;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"package changed after listing",
         [](nlohmann::json &, const fs::path &file) {
             std::string bytes = PackageBuilder::readFile(file);
             bytes[bytes.size() / 2] ^= 0x20;
             PackageBuilder::writeFile(file, bytes);
         },
         false},
        {"wrong size", [](nlohmann::json &asset, const fs::path &) { asset["Size"] = asset["Size"].get<int>() + 1; }, false},
        {"SHA-256 missing, SHA-1 right", [](nlohmann::json &asset, const fs::path &) { asset.erase("SHA256"); }, true},
        {"SHA-256 missing, SHA-1 wrong",
         [](nlohmann::json &asset, const fs::path &) {
             asset.erase("SHA256");
             asset["SHA1"] = std::string(40, 'A');
         },
         false},
        {"no checksum at all",
         [](nlohmann::json &asset, const fs::path &) {
             asset.erase("SHA256");
             asset.erase("SHA1");
         },
         false},
        {"lower-case hex",
         [](nlohmann::json &asset, const fs::path &) {
             std::string hex = asset["SHA256"];
             std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
             asset["SHA256"] = hex;
         },
         true},
    };
    for (const auto &c : cases) {
        UpdateFixture fixture;
        auto asset = fixture.publish("1.1.0");
        c.tamper(asset, fixture.feed / asset["FileName"].get<std::string>());
        fixture.writeIndex({asset});
        FeedServer server(fixture.feed);
        UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
        const auto release = check(manager);
        ASSERT_TRUE(release) << c.what;
        if (c.accepted) {
            EXPECT_NO_THROW(download(manager, *release)) << c.what;
            EXPECT_TRUE(fs::exists(fixture.root / "packages" / "TamSel-1.1.0-full.nupkg")) << c.what;
        } else {
            EXPECT_THROW(download(manager, *release), Updater::ChecksumError) << c.what;
            // Nothing of the refused download is left, and the installed release's package stays.
            EXPECT_EQ(packageFiles(fixture.root / "packages"), std::vector<std::string>{"TamSel-1.0.0-full.nupkg"})
                << c.what;
        }
    }
}

// The feed lists 1000 bytes; the host sends a quarter of a gigabyte, with or without saying so
// beforehand.
TEST(FeedClientTest, StopsADownloadThatGrowsPastItsListedSize)
{
    constexpr std::size_t sent = 256u << 20;
    constexpr std::size_t chunk = 64 * 1024;
    for (const bool lengthKnown : {true, false}) {
        UpdateFixture fixture;
        auto asset = fixture.publish("1.1.0");
        asset["FileName"] = "endless.nupkg";
        asset["Size"] = 1000;
        fixture.writeIndex({asset});
        auto written = std::make_shared<std::atomic<std::size_t>>(0);
        FeedServer server(fixture.feed, [written, lengthKnown](httplib::Server &routes) {
            routes.Get(std::string(FeedServer::FeedPath) + "/endless.nupkg", [written, lengthKnown](const httplib::Request &,
                                                                                                 httplib::Response &response) {
                const auto provide = [written](std::size_t offset, httplib::DataSink &sink) {
                    if (offset >= sent)
                        return false;
                    const std::string bytes(chunk, 'x');
                    if (!sink.write(bytes.data(), bytes.size()))
                        return false;
                    *written += bytes.size();
                    return true;
                };
                if (lengthKnown)
                    response.set_content_provider(sent, "application/octet-stream",
                                                  [provide](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                                      return provide(offset, sink);
                                                  });
                else
                    response.set_chunked_content_provider("application/octet-stream", provide);
            });
        });
        UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
        const auto release = check(manager);
        ASSERT_TRUE(release);
        EXPECT_THROW(download(manager, *release), Updater::ChecksumError) << lengthKnown;
        EXPECT_EQ(packageFiles(fixture.root / "packages"), std::vector<std::string>{"TamSel-1.0.0-full.nupkg"});
        // What socket buffers held when the client stopped reading, not the whole stream.
        EXPECT_LT(written->load(), sent / 4);
        std::printf("sent before the client stopped: %zu bytes\n", written->load());
    }
}

TEST(FeedClientTest, AnIndexLargerThanAnyFeedIsRefused)
{
    constexpr std::size_t sent = 256u << 20;
    UpdateFixture fixture;
    auto written = std::make_shared<std::atomic<std::size_t>>(0);
    FeedServer server(fixture.feed, [written](httplib::Server &routes) {
        routes.Get(std::string(FeedServer::FeedPath) + "/releases.win.json", [written](const httplib::Request &,
                                                                                        httplib::Response &response) {
            response.set_chunked_content_provider("application/json", [written](std::size_t offset, httplib::DataSink &sink) {
                if (offset >= sent)
                    return false;
                const std::string bytes = offset == 0 ? std::string("{\"Assets\":[") + std::string(64 * 1024, ' ')
                                                      : std::string(64 * 1024, ' ');
                if (!sink.write(bytes.data(), bytes.size()))
                    return false;
                *written += bytes.size();
                return true;
            });
        });
    });
    UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
    try {
        check(manager);
        ADD_FAILURE() << "an endless index was taken";
    } catch (const Updater::UpdateError &e) {
        EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
    }
    // The memory the index takes is bounded; the bytes Qt still drains from the socket after the
    // abort are not held, so they are printed, not asserted.
    std::printf("index bytes sent before the host stopped: %zu\n", written->load());
}

TEST(FeedClientTest, FetchesOnlyOverSecureAddresses)
{
    EXPECT_TRUE(Updater::isAllowedUpdateAddress(QUrl("https://files.example/client/app/tamsel/win")));
    EXPECT_TRUE(Updater::isAllowedUpdateAddress(QUrl("http://127.0.0.1:8080/x")));
    EXPECT_TRUE(Updater::isAllowedUpdateAddress(QUrl("http://[::1]/x")));
    EXPECT_TRUE(Updater::isAllowedUpdateAddress(QUrl("http://localhost/x")));
    EXPECT_FALSE(Updater::isAllowedUpdateAddress(QUrl("http://files.example/client/app/tamsel/win")));
    EXPECT_FALSE(Updater::isAllowedUpdateAddress(QUrl("ftp://files.example/x")));
    EXPECT_FALSE(Updater::isAllowedUpdateAddress(QUrl("file:///tmp/x")));

    UpdateFixture fixture;
    UpdateManager insecure(QStringLiteral("http://files.example/client/app/tamsel/win"), fixture.layout());
    EXPECT_THROW(check(insecure), Updater::UpdateError);

    // A feed on a secure host that points a package at a plain-http address is refused too.
    fixture.writeIndex({fixture.publish("1.1.0")});
    FeedServer server(fixture.feed);
    UpdateManager manager(QString::fromStdString(server.feedUrl()), fixture.layout());
    auto release = check(manager);
    ASSERT_TRUE(release);
    release->fileName = "http://files.example/TamSel-1.1.0-full.nupkg";
    EXPECT_EQ(manager.packageUrl(*release), QUrl("http://files.example/TamSel-1.1.0-full.nupkg"));
    EXPECT_THROW(download(manager, *release), Updater::UpdateError);
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
