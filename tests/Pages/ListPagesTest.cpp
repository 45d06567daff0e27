// The pending-files and my-devices pages against the fake print service on loopback.
#include "ApiTestSupport.h"
#include "GlobalData.h"
#include "PagesTestSupport.h"
#include "TestSupport.h"
#include "ViewModels/MyDeviceViewViewModel.h"
#include "ViewModels/PendingFileViewViewModel.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using ApiTest::FakePrintService;
using Json = nlohmann::json;
using namespace PagesTest;

namespace {

const std::string Jobs = "/atenant/client/jobs";
const std::string Devices = "/atenant/client/devices";
const std::string CancelJobPath = "/atenant/client/jobs/cancel";
const std::string CancelDevicePath = "/atenant/client/devices/cancel";

// The fake's stock answers: three jobs, two devices, every change accepted.
Json defaultScenario()
{
    QFile file(QStringLiteral(FAKE_DEFAULT_SCENARIO));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no default scenario");
    return Json::parse(file.readAll().toStdString());
}

// Everything the two list pages have in common, so each rule is written once for both.
template<typename Page>
struct PageTraits;

template<>
struct PageTraits<PendingFileViewViewModel> {
    static constexpr const char *pageName = "PendingFile";
    static constexpr const char *noAnswerToast = "获取文件列表失败";
    static const std::string &list() { return Jobs; }
    static const std::string &cancel() { return CancelJobPath; }
    static qsizetype rows(const PendingFileViewViewModel &page) { return page.Files().size(); }
    static QCoro::Task<> fetch(PendingFileViewViewModel &page) { return page.FetchPendingFiles(); }
    static QCoro::Task<> cancel(PendingFileViewViewModel &page, qint64 id) { return page.CancelJob(id); }
    static Command *refresh(PendingFileViewViewModel &page) { return page.RefreshFile(); }
    // Another non-zero code leaves the list as it was.
    static constexpr bool otherCodeEmpties = false;
};

template<>
struct PageTraits<MyDeviceViewViewModel> {
    static constexpr const char *pageName = "MyDevice";
    static constexpr const char *noAnswerToast = "获取设备列表失败";
    static const std::string &list() { return Devices; }
    static const std::string &cancel() { return CancelDevicePath; }
    static qsizetype rows(const MyDeviceViewViewModel &page) { return page.Devices().size(); }
    static QCoro::Task<> fetch(MyDeviceViewViewModel &page) { return page.FetchPendingFiles(); }
    static QCoro::Task<> cancel(MyDeviceViewViewModel &page, qint64 id) { return page.CancelComputer(id); }
    static Command *refresh(MyDeviceViewViewModel &page) { return page.RefreshDevices(); }
    static constexpr bool otherCodeEmpties = true;
};

template<typename Page>
class ListPage : public ::testing::Test {
protected:
    using Traits = PageTraits<Page>;

    void SetUp() override
    {
        fake = &FakePrintService::instance();
        fake->setScenario(defaultScenario());
        LirretClientLoginResultVo user;
        user.token = QStringLiteral("page-token");
        user.name = QStringLiteral("演示用户");
        user.dept = QStringLiteral("研发部");
        user.companyName = QStringLiteral("岚锐演示公司");
        GlobalData::UserInfo = user;
        makePage();
    }
    void TearDown() override { GlobalData::UserInfo.reset(); }

    void makePage()
    {
        page = std::make_unique<Page>();
        page->setToastManager(&toasts);
        loading.clear();
        QObject::connect(page.get(), &Page::IsLoadingChanged, [this] { loading << page->IsLoading(); });
    }

    // The default answers loaded, then the scenario replaced by `answer` for the list.
    void loadThenAnswer(const Json &answer)
    {
        fake->setScenario(defaultScenario());
        ApiTest::run(Traits::fetch(*page));
        ASSERT_GT(Traits::rows(*page), 0);
        fake->setScenario(FakePrintService::answering(Traits::list(), answer));
        loading.clear();
    }

    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const Json &request : fake->requests())
            out.push_back(request["path"].template get<std::string>());
        return out;
    }

    FakePrintService *fake = nullptr;
    FakeToasts toasts;
    std::unique_ptr<Page> page;
    QList<bool> loading;
};

using Pages = ::testing::Types<PendingFileViewViewModel, MyDeviceViewViewModel>;
TYPED_TEST_SUITE(ListPage, Pages);

TYPED_TEST(ListPage, AFetchReplacesTheRowsInTheOrderReceived)
{
    using Traits = typename TestFixture::Traits;
    ApiTest::run(Traits::fetch(*this->page));
    EXPECT_EQ(Traits::rows(*this->page), std::string(Traits::pageName) == "PendingFile" ? 3 : 2);
    EXPECT_EQ(this->loading, (QList<bool>{true, false}));
    EXPECT_TRUE(this->toasts.shown.empty());
    const Json requests = this->fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"], "/app-api" + Traits::list());
    EXPECT_EQ(requests[0]["problems"], Json::array()) << requests[0]["problems"].dump();
}

TYPED_TEST(ListPage, EachAnswerOfTheServiceHasItsEffect)
{
    using Traits = typename TestFixture::Traits;
    const QString page = QString::fromLatin1(Traits::pageName);
    struct Case {
        const char *name;
        Json answer;
        int rows; // -1: the rows loaded before stay
        bool mustLogin;
        QString toast;
    } cases[] = {
        {"empty list", {{"code", 0}, {"data", Json::array()}}, 0, false, {}},
        {"success without data", {{"code", 0}}, -1, false, {}},
        {"sign in again", {{"code", 35003}, {"msg", "请重新登录"}}, -1, true, {}},
        {"another code", {{"code", 40001}, {"msg", "服务繁忙"}}, Traits::otherCodeEmpties ? 0 : -1, false, {}},
        {"a 500 with an envelope", {{"status", 500}, {"code", 500}}, Traits::otherCodeEmpties ? 0 : -1, false, {}},
        {"no answer", {{"drop", true}}, -1, false, QString::fromUtf8(Traits::noAnswerToast)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        this->makePage();
        this->loadThenAnswer(c.answer);
        const qsizetype before = Traits::rows(*this->page);
        BusRecorder bus;
        this->toasts.shown.clear();
        ApiTest::run(Traits::fetch(*this->page));
        EXPECT_EQ(Traits::rows(*this->page), c.rows < 0 ? before : c.rows);
        EXPECT_EQ(bus.of(QStringLiteral("MustLogin")), c.mustLogin ? QStringList{page} : QStringList());
        if (c.toast.isEmpty())
            EXPECT_TRUE(this->toasts.shown.empty());
        else
            EXPECT_EQ(this->toasts.shown, (std::vector<Toast>{{c.toast, NoticeKind::Error, false}}));
        EXPECT_EQ(this->loading, (QList<bool>{true, false}));
    }
}

TYPED_TEST(ListPage, NobodySignedInAsksForSignInWithoutLoading)
{
    using Traits = typename TestFixture::Traits;
    for (const bool blankToken : {false, true}) {
        SCOPED_TRACE(blankToken ? "blank token" : "nobody signed in");
        if (blankToken) {
            LirretClientLoginResultVo user;
            user.token = QStringLiteral("  ");
            GlobalData::UserInfo = user;
        } else {
            GlobalData::UserInfo.reset();
        }
        this->makePage();
        this->fake->setScenario(defaultScenario());
        BusRecorder bus;
        this->page->Activate();
        ASSERT_TRUE(TestSupport::runUntil([&] { return !Traits::refresh(*this->page)->isExecuting(); }));
        EXPECT_EQ(bus.of(QStringLiteral("MustLogin")), QStringList{QString::fromLatin1(Traits::pageName)});
        EXPECT_TRUE(this->loading.isEmpty());
        EXPECT_TRUE(this->fake->requests().empty());
    }
}

TYPED_TEST(ListPage, CancellingReloadsThenTellsWhatTheServiceAnswered)
{
    using Traits = typename TestFixture::Traits;
    const QString pageName = QString::fromLatin1(Traits::pageName);
    const Json emptyList = {{"code", 0}, {"data", Json::array()}};
    const Json expired = {{"code", 35003}, {"msg", "请重新登录"}};
    struct Case {
        const char *name;
        Json cancelAnswers;
        Json listAnswer;
        int minimumMs;
        std::vector<Toast> toasts;
        QStringList mustLogin;
    } cases[] = {
        {"accepted", Json::array({{{"code", 0}, {"data", "ok"}}}), emptyList, 0,
         {{QStringLiteral("已取消"), NoticeKind::Success, true}}, {}},
        {"refused with a reason", Json::array({{{"code", 50001}, {"msg", "任务不存在"}}}), emptyList, 0,
         {{QStringLiteral("取消失败: 任务不存在"), NoticeKind::Error, false}}, {}},
        {"refused without a reason", Json::array({{{"code", 50001}}}), emptyList, 0,
         {{QStringLiteral("取消失败"), NoticeKind::Error, false}}, {}},
        // The reload meets the same expired sign-in: the page still asks only once.
        {"sign in again", Json::array({expired}), expired, 0, {}, {pageName}},
        // Three attempts, two 1000 ms waits between them.
        {"unreachable", Json::array({{{"drop", true}}, {{"drop", true}}, {{"drop", true}}}), emptyList, 1900,
         {{QStringLiteral("取消失败"), NoticeKind::Error, false}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        this->makePage();
        Json scenario = FakePrintService::calls(Traits::cancel(), c.cancelAnswers);
        scenario["endpoints"][Traits::list()] = {{"default", c.listAnswer}};
        this->fake->setScenario(scenario);
        this->toasts.shown.clear();
        BusRecorder bus;
        QElapsedTimer clock;
        clock.start();
        ApiTest::run(Traits::cancel(*this->page, 9007199254740993LL));
        // The reload of the device page is started, not awaited.
        ASSERT_TRUE(TestSupport::runUntil([&] {
            const auto paths = this->paths();
            return !this->page->IsLoading() && !paths.empty() && paths.back() == "/app-api" + Traits::list();
        }));
        // Whatever a late reload would still send has arrived by now.
        TestSupport::runUntil([] { return false; }, 200);
        EXPECT_GE(clock.elapsed(), c.minimumMs);
        const std::vector<std::string> paths = this->paths();
        ASSERT_GE(paths.size(), 2u);
        EXPECT_EQ(paths.front(), "/app-api" + Traits::cancel());
        EXPECT_EQ(paths.back(), "/app-api" + Traits::list());
        EXPECT_EQ(paths.size(), c.cancelAnswers.size() + 1);
        EXPECT_NE(this->fake->requests()[0]["body"].template get<std::string>().find("9007199254740993"), std::string::npos);
        EXPECT_EQ(this->toasts.shown, c.toasts);
        EXPECT_EQ(bus.of(QStringLiteral("MustLogin")), c.mustLogin);
        EXPECT_FALSE(this->page->IsLoading());
    }
}

TYPED_TEST(ListPage, ARowsCommandReachesItsPageOverTheBus)
{
    using Traits = typename TestFixture::Traits;
    ApiTest::run(Traits::fetch(*this->page));
    this->fake->setScenario(defaultScenario());
    this->toasts.shown.clear();
    if constexpr (std::is_same_v<TypeParam, PendingFileViewViewModel>)
        this->page->Files().at(1).CancelJob();
    else
        this->page->Devices().at(1).CancelComputer();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !this->toasts.shown.empty(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return this->paths().size() == 2 && !this->page->IsLoading(); }));
    const Json requests = this->fake->requests();
    EXPECT_EQ(requests[0]["path"], "/app-api" + Traits::cancel());
    const std::string id = std::is_same_v<TypeParam, PendingFileViewViewModel> ? "9007199254740995" : "5002";
    EXPECT_NE(requests[0]["body"].template get<std::string>().find(id), std::string::npos) << requests[0]["body"];
}

TYPED_TEST(ListPage, APageDestroyedWhileItsRequestRunsIsLeftAlone)
{
    using Traits = typename TestFixture::Traits;
    this->fake->setScenario(FakePrintService::answering(Traits::list(), {{"delayMs", 300}, {"code", 0}, {"data", Json::array()}}));
    this->page->Activate();
    ASSERT_TRUE(this->page->IsLoading());
    this->page.reset(); // the navigation replaced the page
    BusRecorder bus;
    // The answer arrives for nobody; nothing may touch the destroyed page or its command.
    TestSupport::runUntil([] { return false; }, 600);
    EXPECT_TRUE(bus.of(QStringLiteral("MustLogin")).isEmpty());
    SUCCEED();
}

// --- What only one of the pages does ---

using PendingFilePage = ListPage<PendingFileViewViewModel>;

TEST_F(PendingFilePage, ReloadsOnAnyPendingFileMessage)
{
    for (const QString &payload : {QStringLiteral("RefreshAfterLogin"), QString()}) {
        SCOPED_TRACE(payload.toStdString());
        fake->setScenario(FakePrintService::answering(Jobs, {{"code", 0}, {"data", Json::array()}}));
        ApiTest::run(page->FetchPendingFiles());
        ASSERT_TRUE(page->Files().isEmpty());
        fake->setScenario(defaultScenario());
        MessageBus::instance().send(QStringLiteral("PendingFile"), payload);
        ASSERT_TRUE(TestSupport::runUntil([&] { return page->Files().size() == 3 && !page->IsLoading(); }));
        EXPECT_EQ(paths(), std::vector<std::string>{"/app-api" + Jobs});
    }
}

TEST_F(PendingFilePage, SuccessWithoutDataIsLogged)
{
    fake->setScenario(FakePrintService::answering(Jobs, {{"code", 0}}));
    ApiTest::LogCapture log;
    ApiTest::run(page->FetchPendingFiles());
    EXPECT_EQ(log.count("error|Failed to fetch pending files"), 1) << log.all();
}

using MyDevicePage = ListPage<MyDeviceViewViewModel>;

TEST_F(MyDevicePage, ShowsCompanyAndNameWithNothingTrimmed)
{
    struct Case {
        QString name, dept, expected;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("研发部"), QStringLiteral("张三 - 研发部")},
        {QStringLiteral("张三"), QString(), QStringLiteral("张三 - ")},
        {QString(), QStringLiteral("研发部"), QStringLiteral(" - 研发部")},
    };
    for (const Case &c : cases) {
        GlobalData::UserInfo->name = c.name;
        GlobalData::UserInfo->dept = c.dept;
        MyDeviceViewViewModel devices;
        EXPECT_EQ(devices.UserName(), c.expected);
        EXPECT_EQ(devices.CorpName(), QStringLiteral("岚锐演示公司"));
    }
    GlobalData::UserInfo.reset();
    MyDeviceViewViewModel signedOut;
    EXPECT_EQ(signedOut.UserName(), QString());
    EXPECT_EQ(signedOut.CorpName(), QString());
}

TEST_F(MyDevicePage, ThePageOpenedSignedOutDoesNotUnlink)
{
    GlobalData::UserInfo.reset();
    makePage();
    LirretClientLoginResultVo user;
    user.token = QStringLiteral("later");
    GlobalData::UserInfo = user;
    MessageBus::instance().send(QStringLiteral("CancelComputer"), QVariant::fromValue<qint64>(5001));
    TestSupport::runUntil([] { return false; }, 200);
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(MyDevicePage, TheLoadingFlagDropsBeforeTheReloadAfterAnUnlinkEnds)
{
    ApiTest::run(page->FetchPendingFiles());
    ASSERT_EQ(page->Devices().size(), 2);
    Json scenario = FakePrintService::answering(Devices, {{"delayMs", 400}, {"code", 0}, {"data", Json::array()}});
    scenario["endpoints"][CancelDevicePath] = {{"default", {{"code", 0}, {"data", "ok"}}}};
    fake->setScenario(scenario);
    loading.clear();
    ApiTest::run(page->CancelComputer(5001));
    // The reload is still waiting for its answer, yet the unlink has already cleared the flag.
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(page->Devices().size(), 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return page->Devices().isEmpty(); }));
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(loading, (QList<bool>{true, false}));
}

} // namespace
