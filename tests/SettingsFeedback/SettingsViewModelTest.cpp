// The settings page against the fake print service and a settings file in a temporary folder:
// print mode shown from sign-in and changed on the service, start with the computer saved
// only when switched, and every outcome of the manual update check.
#include "ApiTestSupport.h"
#include "PageFakes.h"
#include "TestSupport.h"
#include "TempRoaming.h"

#include "GlobalData.h"
#include "MessageBus.h"
#include "Services/ConfigStoreService.h"
#include "UpdateErrors.h"
#include "ViewModels/SettingsViewViewModel.h"

#include <gtest/gtest.h>

using namespace ApiTest;
using namespace PageTest;
using Json = nlohmann::json;

namespace {

constexpr const char *Profile = "/atenant/client/profile";

class SettingsPage : public ::testing::Test {
protected:
    void SetUp() override { fake = &FakePrintService::instance(); }
    void TearDown() override { signOut(); }

    std::unique_ptr<SettingsViewViewModel> makePage(SettingsViewViewModel::Services services = {})
    {
        if (!services.setAutoStart)
            services.setAutoStart = [this](bool enable) -> QCoro::Task<bool> {
                switched << enable;
                co_return switchSucceeds;
            };
        if (!services.updateSessions)
            services.updateSessions = [] { return std::make_unique<FakeUpdateSession>(FakeUpdateSession::Script{}); };
        auto page = std::make_unique<SettingsViewViewModel>(std::move(services));
        page->setToastManager(&toasts);
        return page;
    }

    static void signInWithMode(std::optional<qint32> mode)
    {
        signIn(QStringLiteral("tok"));
        GlobalData::UserInfo->printMode = mode;
    }

    FakePrintService *fake = nullptr;
    TempRoaming roaming;
    FakeToasts toasts;
    QList<bool> switched;
    bool switchSucceeds = true;
};

} // namespace

TEST_F(SettingsPage, LoadingShowsThePrintModeOfTheSignedInUser)
{
    const struct {
        std::optional<qint32> mode;
        bool signedIn;
        const char *shown;
    } cases[] = {{1, true, "Direct"}, {2, true, "Secure"}, {0, true, "Secure"},
                 {3, true, "Secure"}, {std::nullopt, true, ""}, {std::nullopt, false, ""}};
    for (const auto &c : cases) {
        signOut();
        if (c.signedIn)
            signInWithMode(c.mode);
        auto page = makePage();
        run(page->LoadSavedConfigAsync());
        EXPECT_EQ(page->SelectedOption(), QString::fromUtf8(c.shown)) << c.mode.value_or(-1);
        EXPECT_FALSE(page->AutoStart());
    }
}

TEST_F(SettingsPage, StartWithTheComputerIsSavedOnlyWhenTheSwitchTookEffect)
{
    auto page = makePage();
    run(page->AutoStartChanged(true));
    auto later = makePage();
    later->Activate();
    ASSERT_TRUE(TestSupport::runUntil([&] { return later->AutoStart(); }));

    switchSucceeds = false;
    later->setAutoStart(false); // what the box's click does first
    run(later->AutoStartChanged(false));
    EXPECT_EQ(switched, (QList<bool>{true, false}));
    const auto config = run(ConfigStoreService::LoadConfigAsync());
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->AutoStart);
    EXPECT_TRUE(toasts.shown.empty());
    // The box goes back: the computer still starts the client.
    EXPECT_TRUE(later->AutoStart());
}

TEST_F(SettingsPage, PrintModeChangeShowsTheOutcomeAndTheCardShowsTheAccountsMode)
{
    const struct {
        Json answer;
        qint32 before; // the signed-in user's mode when the page loads
        const char *option;
        int sentMode;
        Toast toast;
        qint32 after; // the signed-in user's mode afterwards
        const char *shown;
    } cases[] = {
        {{{"code", 0}, {"data", "ok"}}, 2, "Direct", 1, {QStringLiteral("修改成功,下次打印将以此模式为准"), NoticeKind::Success}, 1, "Direct"},
        {{{"code", 0}, {"data", "ok"}}, 1, "Secure", 2, {QStringLiteral("修改成功,下次打印将以此模式为准"), NoticeKind::Success}, 2, "Secure"},
        {{{"code", 35003}, {"msg", "登录已过期"}}, 1, "Secure", 2, {QStringLiteral("抱歉，修改失败: 登录已过期"), NoticeKind::Error}, 1, "Direct"},
        {{{"code", 500}}, 1, "Secure", 2, {QStringLiteral("抱歉，修改失败: "), NoticeKind::Error}, 1, "Direct"},
        // An empty body is no answer at all.
        {{{"body", ""}}, 2, "Direct", 1, {QStringLiteral("抱歉，修改失败: 未知错误"), NoticeKind::Error}, 2, "Secure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        signInWithMode(c.before);
        fake->setScenario(FakePrintService::answering(Profile, c.answer));
        toasts.shown.clear();
        BusRecorder bus;
        LogCapture log;
        auto page = makePage();
        run(page->LoadSavedConfigAsync());
        page->setSelectedOption(QString::fromUtf8(c.option)); // what the card's click does first

        run(page->OnOptionChanged(QString::fromUtf8(c.option)));

        const Json requests = fake->requests();
        ASSERT_EQ(requests.size(), 1u) << c.answer.dump();
        EXPECT_EQ(Json::parse(requests[0]["body"].get<std::string>())["printMode"], c.sentMode);
        EXPECT_EQ(toasts.shown, std::vector<Toast>{c.toast}) << c.answer.dump();
        EXPECT_EQ(log.count(std::string("info|选项已更改为: ") + c.option), 1);
        EXPECT_EQ(page->SelectedOption(), QString::fromUtf8(c.shown));
        EXPECT_EQ(GlobalData::UserInfo->printMode, c.after);
        EXPECT_TRUE(bus.of(QStringLiteral("MustLogin")).isEmpty());

        auto openedAgain = makePage();
        run(openedAgain->LoadSavedConfigAsync());
        EXPECT_EQ(openedAgain->SelectedOption(), QString::fromUtf8(c.shown));
        signOut();
    }
}

TEST_F(SettingsPage, ABlankOptionAsksForAChoiceAndSendsNothing)
{
    signInWithMode(1);
    fake->setScenario(FakePrintService::answering(Profile, {{"code", 0}}));
    for (const QString &option : {QString(), QStringLiteral("  \t")}) {
        BusRecorder bus;
        auto page = makePage();
        run(page->OnOptionChanged(option));
        EXPECT_EQ(bus.of(QStringLiteral("Toast")), QStringList{QStringLiteral("请选择打印模式")});
    }
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(SettingsPage, UpdateCheckReportsEveryOutcomeInTheTip)
{
    const struct {
        std::optional<QString> release;
        std::function<void()> failure;
        const char *tip;
        QStringList steps;
        const char *logged;
    } cases[] = {
        {std::nullopt, {}, "已经是最新版本啦", {"check"}, "info|newVersion is null"},
        {QStringLiteral("TamSel 1.2.0"), {}, "发现新版本，更新中...", {"check", "download", "apply"}, "info|download completed"},
        {std::nullopt, [] { throw Updater::NotInstalledError(); }, "此版本不支持更新，请从官网下载安装包，重新安装", {"check"},
         "error|This is not an installed version"},
        {std::nullopt, [] { throw Updater::UpdateError("feed unreachable"); }, "抱歉，检查更新失败", {"check"},
         "error|Failed to update app"},
    };
    for (const auto &c : cases) {
        QStringList steps;
        int sessions = 0;
        auto page = makePage({.setAutoStart = {}, .updateSessions = [&] {
                                  ++sessions;
                                  return std::make_unique<FakeUpdateSession>(
                                      FakeUpdateSession::Script{c.release, c.failure, &steps});
                              }});
        LogCapture log;
        run(page->UpdateMyApp());
        EXPECT_EQ(page->VersionTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(log.count(c.logged), 1) << log.all();
        EXPECT_EQ(log.count("info|init update manager"), 1);
        if (c.release) {
            EXPECT_EQ(log.count("info|newVersion: TamSel 1.2.0"), 1);
        }
        // A second press makes a new manager and, with nothing new, leaves the same text.
        if (!c.release) {
            run(page->UpdateMyApp());
            EXPECT_EQ(page->VersionTip(), QString::fromUtf8(c.tip));
            EXPECT_EQ(sessions, 2);
        }
    }
}
