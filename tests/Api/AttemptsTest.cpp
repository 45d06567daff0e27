// How many attempts each kind of operation makes, what it logs, how long it waits, and that
// the waits leave the thread free; bad answers end as no result, never as a crash; secrets
// never reach the log.
#include "ApiTestSupport.h"

#include "API.h"
#include "Api/HttpExchange.h"
#include "BuildSettings.h"
#include "GlobalData.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ApiTest;
using Json = nlohmann::json;

namespace {

constexpr const char *Cancel = "/atenant/client/jobs/cancel";
const char *const Html = "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>";

// Gives each test a signed-in user, since the changing operations read the stored token. The
// scenario is left to the tests: setting one also resets the request records that received()
// counts.
class Attempts : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &FakePrintService::instance();
        signIn(QStringLiteral("bearer-secret-123"));
    }
    void TearDown() override { signOut(); }

    size_t received() { return fake->requests().size(); }

    FakePrintService *fake = nullptr;
};

} // namespace

// An HTTP error is not a failed attempt as long as its body decodes. The service's own code and
// message reach the caller, with one request and no error entry.
TEST_F(Attempts, AnErrorStatusWithAJsonBodyIsOneResult)
{
    fake->setScenario(FakePrintService::answering(Cancel, {{"status", 500}, {"code", 500}, {"msg", "服务器错误"}}));
    LogCapture log;
    const auto result = run(API::CancelJob(1));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, 500);
    EXPECT_EQ(result->msg, QStringLiteral("服务器错误"));
    EXPECT_EQ(received(), 1u);
    EXPECT_EQ(log.count("error|"), 0) << log.all();
}

TEST_F(Attempts, AnHtmlAnswerFailsEachOfThreeAttemptsWithTwoTimerWaits)
{
    fake->setScenario(FakePrintService::answering(Cancel, {{"status", 502}, {"body", Html}, {"contentType", "text/html"}}));
    LogCapture log;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();

    const auto result = run(API::CancelJob(1));

    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(received(), 3u);
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 10000) << "two waits of a second, not more";
    // A 50 ms ticker gets about 40 ticks over two free seconds; a blocked thread gets one.
    EXPECT_GE(ticks, 5) << "the waits held the thread";
    const auto entries = log.entries();
    ASSERT_EQ(log.count("error|Failed CancelJob #"), 3) << log.all();
    EXPECT_EQ(log.count("error|Failed CancelJob #0"), 1);
    EXPECT_EQ(log.count("error|Failed CancelJob #1"), 1);
    EXPECT_EQ(log.count("error|Failed CancelJob #2"), 1);
}

TEST_F(Attempts, EveryChangingOperationRetriesUnderItsOwnName)
{
    const struct {
        const char *endpoint;
        const char *logText;
        std::function<QCoro::Task<std::optional<ApiResult<QString>>>()> call;
    } cases[] = {
        {"/atenant/client/devices/cancel", "Failed CancelComputer #", [] { return API::CancelComputer(1); }},
        {"/atenant/client/profile", "Failed ModifyPrintMode #", [] { return API::ModifyPrintMode(QStringLiteral("Direct")); }},
        {"/atenant/feedback/pc/add", "Failed SubmitFeedback #",
         [] { return API::SubmitFeedbackAsync(QStringLiteral("a"), QStringLiteral("b"), std::nullopt, QString()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        // The first two attempts lose their connection, the third is answered.
        fake->setScenario(FakePrintService::calls(c.endpoint, {{{"drop", true}}, {{"drop", true}}, {{"code", 0}, {"data", "ok"}}}));
        LogCapture log;
        const auto result = run(c.call());
        ASSERT_TRUE(result.has_value()) << log.all();
        EXPECT_EQ(result->code, 0);
        EXPECT_EQ(received(), 3u);
        EXPECT_EQ(log.count(std::string("error|") + c.logText), 2) << log.all();
        EXPECT_EQ(log.count(std::string(c.logText) + "2"), 0);
    }
}

// An empty body decodes to no envelope without an exception. The caller gets the same empty result
// as after a failure, but nothing is repeated or logged.
TEST_F(Attempts, AnEmptyBodyIsNoResultWithoutRetryOrLogEntry)
{
    fake->setScenario(FakePrintService::answering(Cancel, {{"body", ""}}));
    LogCapture log;
    EXPECT_FALSE(run(API::CancelJob(1)).has_value());
    EXPECT_EQ(received(), 1u);
    EXPECT_EQ(log.count("error|"), 0) << log.all();
}

// A missing token fails inside the attempt, so it goes through the same retries and waits as a
// network failure: three log entries and two seconds, yet no request.
TEST_F(Attempts, NobodySignedInFailsThreeTimesWithoutSending)
{
    signOut();
    // Setting a scenario clears earlier records, so the count of zero below speaks for this test
    // alone.
    fake->setScenario(FakePrintService::answering(Cancel, {{"code", 0}}));
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(API::CancelJob(1)).has_value());
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(received(), 0u);
    EXPECT_EQ(log.count("Failed CancelJob #"), 3);
    EXPECT_EQ(log.count("Nobody is signed in"), 3);
}

// These operations get one attempt, so each bad answer must give one request, one error entry and
// an empty result.
TEST_F(Attempts, BadAnswersOfSingleAttemptOperationsEndAsNoResult)
{
    // Well-formed JSON a little over 10 MiB, so a syntax error cannot be the reason it ends as no
    // result.
    const std::string tenMegabytes = R"({"code":0,"msg":")" + std::string(10 * 1024 * 1024, 'x') + R"("})";
    const struct {
        const char *name;
        Json answer;
    } cases[] = {
        {"HTML page", {{"body", Html}, {"contentType", "text/html"}}},
        {"truncated JSON", {{"body", R"({"code":0,"data":[{"clientId":1)"}}},
        {"wrong shape", {{"body", R"({"code":0,"data":{"clientId":1}})"}}},
        {"10 MB body", {{"body", tenMegabytes}}},
        {"number out of range", {{"body", R"({"code":99999999999})"}}},
        {"duplicate keys", {{"body", R"({"code":0,"code":35003})"}}},
        {"dropped connection", {{"drop", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake->setScenario(FakePrintService::answering("/atenant/client/devices", c.answer));
        LogCapture log;
        const auto result = run(API::ListComputer(QStringLiteral("t")));
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(log.count("error|Failed ListComputer"), 1) << log.all();
        EXPECT_EQ(received(), 1u);
    }
}

TEST_F(Attempts, RawInvalidUtf8IsNoResult)
{
    // A scenario is JSON text, so bytes that are no UTF-8 travel in Base64: {"msg":"\xc3\x28"}.
    fake->setScenario(FakePrintService::answering("/atenant/client/jobs", {{"bodyBase64", "eyJtc2ciOiLDKCJ9"}}));
    LogCapture log;
    EXPECT_FALSE(run(API::ListPendingFiles(QStringLiteral("t"))).has_value());
    EXPECT_EQ(log.count("error|Failed ListPendingFiles"), 1) << log.all();
}

TEST_F(Attempts, TheWholeRequestTimeOutEndsASlowAnswer)
{
    auto &limits = HttpExchange::limits();
    const auto saved = limits.requestTimeout;
    limits.requestTimeout = std::chrono::milliseconds(300);
    // The answer comes long after any test deadline: only the time-out can end the request,
    // and an answer that got through would be a success.
    fake->setScenario(FakePrintService::answering("/atenant/client/jobs", {{"delayMs", 60000}, {"code", 0}}));
    LogCapture log;
    EXPECT_FALSE(run(API::ListPendingFiles(QStringLiteral("t"))).has_value());
    EXPECT_EQ(log.count("timed out"), 1) << log.all();
    limits.requestTimeout = saved;
}

// One capture spans three failing operations, so the search below covers the password, the token
// in an answer, the stored token and the signing values together.
TEST_F(Attempts, PasswordsTokensAndSigningSecretsNeverReachTheLog)
{
    LogCapture log;
    // A sign-in answer cut off inside its token, and failures of every kind around it.
    fake->setScenario(FakePrintService::answering("/atenant/v2/client/login",
                                                  {{"body", R"({"code":0,"data":{"token":"answer-token-XYZ)"}}));
    EXPECT_FALSE(run(API::LoginByPhone(QStringLiteral("13800000000"), QStringLiteral("pass-word-789"))).has_value());
    fake->setScenario(FakePrintService::answering(Cancel, {{"body", Html}}));
    EXPECT_FALSE(run(API::CancelJob(1)).has_value());
    // The line break makes this a token unfit for a header value. The search below uses it without
    // the break, so it matches however the break might be written out.
    signIn(QStringLiteral("bearer-secret-123\r\n"));
    EXPECT_FALSE(run(API::CancelComputer(1)).has_value());

    const std::string text = log.all();
    // One failure from the sign-in and three from each of the two cancelling operations make
    // seven. The minimum keeps the search from passing on an empty log.
    EXPECT_GE(log.count("Failed"), 7) << text;
    for (const std::string &secret : {std::string("answer-token-XYZ"), std::string("pass-word-789"),
                                     std::string("bearer-secret-123"), std::string(BuildSettings::SignKey),
                                     std::string(BuildSettings::SignIdentifier)})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
}

TEST_F(Attempts, AnyHttpStatusWithAJsonBodyIsAResult)
{
    // The status is repeated as the body's code, so the check shows that each answer's own body
    // was decoded.
    for (int status : {200, 400, 401, 403, 404, 405, 409, 410, 418, 500, 501, 503, 504}) {
        SCOPED_TRACE(status);
        fake->setScenario(FakePrintService::answering("/atenant/client/devices", {{"status", status}, {"code", status}}));
        const auto result = run(API::ListComputer(QStringLiteral("t")));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->code, status);
    }
}
