// Every operation against the fake print service: method, path, authorization, the exact body
// bytes (key order, raw UTF-8, compactness) and the signature as the service receives them.
// The fake rejects any request whose method, client headers, key order, JSON types, timestamp
// or signature is off and lists the problems in its record.
#include "ApiTestSupport.h"

#include "API.h"
#include "GlobalData.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ApiTest;
using Json = nlohmann::json;

namespace {

// Fixture for tests that share one fake service and the process-wide GlobalData. SetUp puts both
// back to known values before a test, so expected bodies can be written as fixed text even after a
// test has cleared the globals.
class Operations : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &FakePrintService::instance();
        GlobalData::os = QStringLiteral("Unix 6.1.0");
        GlobalData::desktopIp = QStringLiteral("192.168.1.20");
        GlobalData::myIps = {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
        signIn(QStringLiteral("tok-1"));
    }
    void TearDown() override { signOut(); }

    // The one request the fake received, checked clean by it.
    Json onlyRequest()
    {
        // Takes one copy of the record, so the count and the checks below look at the same
        // requests. The count of one also relies on setScenario starting a fresh record, because
        // looping tests call this once per pass.
        const Json requests = fake->requests();
        EXPECT_EQ(requests.size(), 1u);
        // EXPECT_EQ notes a failure and carries on, and ASSERT_EQ cannot be used in a function
        // that returns a value, so an empty record has to leave here before requests[0] is read.
        if (requests.empty())
            return Json::object();
        EXPECT_EQ(requests[0]["problems"], Json::array()) << requests[0]["problems"].dump();
        return requests[0];
    }

    // Headers are recorded as name and value pairs in an array. The name is compared
    // case-sensitively and the first match wins. A missing header gives "", the same as an empty
    // one, which is how the table's "" for no authorization is checked.
    static std::string header(const Json &request, const std::string &name)
    {
        for (const auto &h : request["headers"])
            if (h[0] == name)
                return h[1];
        return {};
    }

    FakePrintService *fake = nullptr;
    // Read from the same Platform call for each test object and put in place of <pc>, so the
    // expected bodies hold on whatever machine runs the tests.
    const std::string pc = Platform::computerName();
};

struct Operation {
    const char *name;
    // Written without the "/app-api" prefix, which the test adds when it compares the path.
    std::string endpoint;
    Json data;                          // what the fake answers in "data"
    // A function rather than a ready task, because a QCoro task starts running as soon as it is
    // created. The request must not go out before the scenario for its row is set.
    std::function<QCoro::Task<bool>()> call; // true when a result with code 0 came back
    // An empty text marks a GET row, whose signature is looked for in a header instead.
    std::string body;                   // expected bytes; <ts>, <sign>, <pc> stand for the varying parts
    std::string authorization;          // "" for none
};

// Reduces results of different data types to one bool, so that all operations fit the same table.
// No result and a non-zero code both give false; the data itself is not looked at. The task is
// taken by value so that the coroutine frame owns it while it waits.
template<typename T>
QCoro::Task<bool> succeeded(QCoro::Task<std::optional<ApiResult<T>>> task)
{
    const auto result = co_await std::move(task);
    co_return result.has_value() && result->code == 0;
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: "a-a" with "a" to "aa" becomes "aa-a", then "aa-aa", and ends. The
    // pattern must not be empty, as it would be found at each position without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST_F(Operations, EachOperationSendsWhatTheServiceExpects)
{
    const Json user = {{"userId", 1}, {"token", "t"}};
    // The list rows pass list-token while tok-1 is signed in, which shows that the argument is the
    // token sent. The id 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour
    // through floating point would show up as a last digit of 2.
    const std::vector<Operation> operations = {
        {"LoginByPhone", "/atenant/v2/client/login", user,
         [] { return succeeded(API::LoginByPhone(QStringLiteral("13800000000"), QStringLiteral("密码 \"1\""))); },
         R"({"timestamp":"<ts>","loginName":"13800000000","password":"密码 \"1\"","computerName":"<pc>","os":"Unix 6.1.0","ip":"192.168.1.20","sign":"<sign>"})",
         ""},
        {"LoginByPhoneAndCompanyName", "/atenant/v2/client/login-choose", user,
         [] {
             return succeeded(API::LoginByPhoneAndCompanyName(QStringLiteral("13800000000"), QStringLiteral("pw"),
                                                              QStringLiteral("岚锐华东分公司")));
         },
         R"({"timestamp":"<ts>","loginName":"13800000000","password":"pw","computerName":"<pc>","os":"Unix 6.1.0","ip":"192.168.1.20","company":"岚锐华东分公司","sign":"<sign>"})",
         ""},
        {"LoginByWechat", "/atenant/v2/client/login/scan", user,
         [] { return succeeded(API::LoginByWechat(QStringLiteral("c0de"), QStringLiteral("st"), QStringLiteral("WX-PC"))); },
         R"({"timestamp":"<ts>","code":"c0de","state":"st","os":"Unix 6.1.0","computerName":"WX-PC","ip":"192.168.1.20","sign":"<sign>"})",
         ""},
        {"LoginByWechatStep2", "/atenant/v2/client/login/scan-choose", user,
         [] {
             // The token in this body is not an argument: tok-1 comes from the user signed in by
             // SetUp. It travels in the body alone, and no Authorization header is expected. The
             // computer name is the argument WX-PC, not the name of this machine.
             return succeeded(API::LoginByWechatStep2(QStringLiteral("st"), QStringLiteral("WX-PC"), QStringLiteral("岚锐")));
         },
         R"({"timestamp":"<ts>","token":"tok-1","state":"st","os":"Unix 6.1.0","computerName":"WX-PC","ip":"192.168.1.20","company":"岚锐","sign":"<sign>"})",
         ""},
        {"ListPendingFiles", "/atenant/client/jobs", Json::array(),
         [] { return succeeded(API::ListPendingFiles(QStringLiteral("list-token"))); }, "", "Bearer list-token"},
        {"ListComputer", "/atenant/client/devices", Json::array(),
         [] { return succeeded(API::ListComputer(QStringLiteral("list-token"))); }, "", "Bearer list-token"},
        {"CancelJob", "/atenant/client/jobs/cancel", "ok", [] { return succeeded(API::CancelJob(9007199254740993LL)); },
         R"({"timestamp":"<ts>","id":9007199254740993,"sign":"<sign>"})", "Bearer tok-1"},
        {"CancelComputer", "/atenant/client/devices/cancel", "ok", [] { return succeeded(API::CancelComputer(5002)); },
         R"({"timestamp":"<ts>","id":5002,"computerName":"<pc>","sign":"<sign>"})", "Bearer tok-1"},
        {"ModifyPrintMode", "/atenant/client/profile", "ok",
         [] { return succeeded(API::ModifyPrintMode(QStringLiteral("Direct"))); },
         R"({"timestamp":"<ts>","printMode":1,"computerName":"<pc>","sign":"<sign>"})", "Bearer tok-1"},
    };

    for (const auto &op : operations) {
        SCOPED_TRACE(op.name);
        // Must come before op.call(), which starts the request at once.
        fake->setScenario(FakePrintService::answering(op.endpoint, {{"code", 0}, {"data", op.data}}));
        EXPECT_TRUE(run(op.call()));
        const Json request = onlyRequest();
        EXPECT_EQ(request["path"], "/app-api" + op.endpoint);
        EXPECT_EQ(header(request, "Authorization"), op.authorization);
        // A GET has no JSON to take apart, so the row ends here after its method and signature
        // header are checked.
        if (op.body.empty()) {
            EXPECT_EQ(request["method"], "GET");
            EXPECT_FALSE(header(request, "X-Request-Sign").empty());
            continue;
        }
        EXPECT_EQ(request["method"], "POST");
        // Parsed just to fetch the timestamp and signature, which differ from run to run. Whether
        // they are right is judged by the fake and reported in "problems"; here they are filled
        // into the template.
        const Json sent = Json::parse(request["body"].get<std::string>());
        std::string expected = replaced(op.body, "<ts>", sent["timestamp"]);
        expected = replaced(replaced(expected, "<sign>", sent["sign"]), "<pc>", pc);
        // Compares the raw text and not parsed JSON, since parsing would hide differences in key
        // order, spacing and escaping.
        EXPECT_EQ(request["body"], expected);
    }
}

// The comparison is case-sensitive and does not trim: "direct" and "Direct " give 2, as do the
// empty and the null string.
TEST_F(Operations, PrintModeIsOneOnlyForDirectExactly)
{
    const struct {
        QString mode;
        int printMode;
    } cases[] = {{QStringLiteral("Direct"), 1}, {QStringLiteral("direct"), 2}, {QStringLiteral("Secure"), 2},
                 {QStringLiteral(""), 2},       {QString(), 2},                  {QStringLiteral("Direct "), 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        fake->setScenario(FakePrintService::answering("/atenant/client/profile", {{"code", 0}, {"data", "ok"}}));
        ASSERT_TRUE(run(API::ModifyPrintMode(c.mode)).has_value());
        EXPECT_EQ(Json::parse(onlyRequest()["body"].get<std::string>())["printMode"], c.printMode);
    }
}

TEST_F(Operations, AnswersKeepEveryDigitOfSixtyFourBitIds)
{
    // The id is 2^53 + 1. Read as a double it would come back as 9007199254740992, so the exact
    // comparison below fails if the reader goes through floating point.
    fake->setScenario(FakePrintService::answering(
        "/atenant/client/jobs",
        Json::parse(R"({"code":0,"data":[{"Id":9007199254740993,"JobId":7,"document":"报告.pdf","SubmitTime":"2026-12-21 09:15:02"}]})")));
    const auto result = run(API::ListPendingFiles(QStringLiteral("t")));
    // Stops the test here when the result or its data is absent, because the lines below
    // dereference both.
    ASSERT_TRUE(result && result->data);
    ASSERT_EQ(result->data->size(), 1);
    EXPECT_EQ(result->data->at(0).Id, 9007199254740993LL);
    EXPECT_EQ(result->data->at(0).document, QStringLiteral("报告.pdf"));
}

// A refusal is still a result: the optional is filled and carries the code and message, while data
// stays empty. Callers can thus tell it from a call that returned no result.
TEST_F(Operations, ServiceRefusalsComeBackWithTheirCodeAndMessage)
{
    fake->setScenario(FakePrintService::answering("/atenant/client/devices", {{"code", 35003}, {"msg", "请重新登录"}}));
    const auto result = run(API::ListComputer(QStringLiteral("old")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, 35003);
    EXPECT_EQ(result->msg, QStringLiteral("请重新登录"));
    EXPECT_FALSE(result->data.has_value());
}

TEST_F(Operations, TheDemoAccountSignsInThroughItsCompanyChoice)
{
    const std::string path = FAKE_DEFAULT_SCENARIO;
    std::ifstream in(path);
    fake->setScenario(Json::parse(in));

    // The first login answers with the companies to choose from instead of completing the sign-in.
    // The second call repeats the same credentials with one of those items, and its answer holds
    // the token.
    const auto first = run(API::LoginByPhone(QStringLiteral("13800000000"), QStringLiteral("password123")));
    ASSERT_TRUE(first && first->data && first->data->items);
    ASSERT_EQ(first->data->items->size(), 2);
    const auto chosen = run(API::LoginByPhoneAndCompanyName(QStringLiteral("13800000000"), QStringLiteral("password123"),
                                                            first->data->items->at(1)));
    ASSERT_TRUE(chosen && chosen->data);
    EXPECT_EQ(chosen->code, 0);
    EXPECT_FALSE(chosen->data->token.isEmpty());
    EXPECT_EQ(chosen->data->printerIP, QStringLiteral("127.0.0.1"));

    // A wrong password must also come back as a result with a non-zero code, not as an absent one.
    const auto wrong = run(API::LoginByPhone(QStringLiteral("13800000000"), QStringLiteral("nope")));
    ASSERT_TRUE(wrong.has_value());
    EXPECT_NE(wrong->code, 0);
    // Three requests were made under one scenario, so onlyRequest() does not fit and the problems
    // of each are checked here.
    for (const auto &r : fake->requests())
        EXPECT_EQ(r["problems"], Json::array());
}

TEST_F(Operations, UnknownAddressAndSystemTravelAsEmptyStrings)
{
    // These are null strings, which the JSON encoder writes as null. The operations therefore have
    // to turn them into "" before the body is built, and that is what is checked here.
    GlobalData::os = QString();
    GlobalData::desktopIp = QString();
    // Cleared along with desktopIp so that neither source can supply an address.
    GlobalData::myIps.clear();
    fake->setScenario(FakePrintService::answering("/atenant/v2/client/login", {{"code", 0}, {"data", Json::object()}}));
    ASSERT_TRUE(run(API::LoginByPhone(QStringLiteral("1"), QStringLiteral("2"))).has_value());
    const Json body = Json::parse(onlyRequest()["body"].get<std::string>());
    EXPECT_EQ(body["os"], "");
    EXPECT_EQ(body["ip"], "");

    // A null token must likewise reach the body of the second scan step as "".
    signIn(QString());
    fake->setScenario(FakePrintService::answering("/atenant/v2/client/login/scan-choose", {{"code", 0}, {"data", Json::object()}}));
    ASSERT_TRUE(run(API::LoginByWechatStep2(QStringLiteral("s"), QStringLiteral("PC"), QStringLiteral("c"))).has_value());
    EXPECT_EQ(Json::parse(onlyRequest()["body"].get<std::string>())["token"], "");

    fake->setScenario(FakePrintService::answering("/atenant/feedback/pc/add", {{"code", 0}, {"data", "ok"}}));
    ASSERT_TRUE(run(API::SubmitFeedbackAsync(QStringLiteral("a"), QStringLiteral("b"), std::nullopt, QString())).has_value());
    // Feedback is sent as a multipart form, so there is no single JSON body: the fields are the
    // JSON text of the first part.
    const Json data = Json::parse(onlyRequest()["parts"][0]["text"].get<std::string>());
    EXPECT_EQ(data["ipAddress"], "");
    EXPECT_EQ(data["osInfo"], "");
}

// The answer is given as base64 because its bytes are not UTF-8 and could not be put into a JSON
// scenario as text. The charset in the content type is what tells the client how to read them.
TEST_F(Operations, AnswersAreReadInTheCharacterSetTheyName)
{
    // {"code":0,"msg":"成功"} in GBK.
    fake->setScenario(FakePrintService::answering(
        "/atenant/client/jobs", {{"bodyBase64", "eyJjb2RlIjowLCJtc2ciOiKzybmmIn0="}, {"contentType", "application/json; charset=GBK"}}));
    const auto result = run(API::ListPendingFiles(QStringLiteral("t")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->msg, QStringLiteral("成功"));
}
