#include "SignInDialogFixture.h"

#include "Dialogs/WechatLogin.h"
#include "Services/LocalConfigJson.h"

#include "BuildSettings.h"

#include <Platform.h>

#include <QLocalSocket>

namespace {

using Json = nlohmann::json;

const Json WechatUser = {{"userId", 9}, {"token", "wx-final"}, {"name", "微信用户"}};
const Json WechatCompanies = {{"userId", 0}, {"token", "wx-step1"}, {"items", {"甲公司", "乙公司"}}};

class WechatSignIn : public SignInDialog {
protected:
    QString startWechat()
    {
        dialog().OpenWechatLoginPage()->execute();
        return dialog().pendingState();
    }

    QString linkFor(const QString &state, const QString &code = QStringLiteral("wx-code-123"))
    {
        return QStringLiteral("tamsel://login?code=") + code + QStringLiteral("&state=") + state;
    }

    // Puts `text` on the clipboard and lets the poll look at it a few times.
    void copy(const QString &text)
    {
        clipboard.text = text;
        const int seen = clipboard.reads;
        TestSupport::runUntil([&] { return clipboard.reads >= seen + 3; });
    }

    bool sendOverPipe(const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(Platform::localServerName(environment.pipeName.toStdString())));
        if (!socket.waitForConnected(1000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        // A second instance ends while the first one's event loop runs on; here both share one
        // thread, so the server is given the time to take the line (and drop this end) first.
        // (Under wine a pipe whose client has gone before the server took it holds nothing.)
        if (bytes.contains('\n'))
            TestSupport::runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
        socket.disconnectFromServer();
        return true;
    }
};

TEST_F(WechatSignIn, StartOpensTheQrPageAndWatchesBothWays)
{
    const QString state = startWechat();
    EXPECT_EQ(state.size(), 32);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(QUrl::FullyEncoded), WechatLogin::qrConnectAddress(state));
    EXPECT_FALSE(dialog().EnableWechatLogin());
    EXPECT_TRUE(dialog().isClipboardPollRunning());
    EXPECT_TRUE(TestSupport::runUntil([&] { return sendOverPipe("\r\n"); }));
}

TEST_F(WechatSignIn, TwoDialogsHaveTwoStates)
{
    const QString first = startWechat();
    dropDialog();
    EXPECT_NE(startWechat(), first);
}

TEST_F(WechatSignIn, ClipboardLinkSignsInWithoutLoggingTheCode)
{
    answer(ScanEndpoint, {{"code", 0}, {"data", WechatUser}});
    ApiTest::LogCapture log;
    const QString state = startWechat();
    clipboard.text = linkFor(state, QStringLiteral("Secret-Code-77"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return closes->size() == 1; }));
    EXPECT_TRUE(closedWith(true));
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "Secret-Code-77");
    EXPECT_EQ(sent[0]["state"], state.toStdString());
    EXPECT_EQ(sent[0]["computerName"], "TEST-PC");
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("wx-final"));
    EXPECT_GE(log.count("info|CheckForWechatLoginCallback -- "), 1);
    EXPECT_EQ(log.count("Secret-Code-77"), 0);
    EXPECT_FALSE(dialog().isClipboardPollRunning());
    EXPECT_FALSE(dialog().isPipeServerRunning());
    EXPECT_TRUE(settingsFile().isEmpty()); // a WeChat sign-in saves no account
}

// A triple-click copies the line with its line break, often with white space around it.
TEST_F(WechatSignIn, AClipboardLinkWithWhiteSpaceAroundItSignsIn)
{
    answer(ScanEndpoint, {{"code", 0}, {"data", WechatUser}});
    const QString state = startWechat();
    clipboard.text = QStringLiteral(" \t") + linkFor(state, QStringLiteral("Code-With-Space")) + QStringLiteral(" \r\n");
    ASSERT_TRUE(TestSupport::runUntil([&] { return closes->size() == 1; }));
    EXPECT_TRUE(closedWith(true));
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "Code-With-Space");
    EXPECT_EQ(sent[0]["state"], state.toStdString());
}

TEST_F(WechatSignIn, OnlyTheLinkOfThePendingSignInStartsARequest)
{
    answer(ScanEndpoint, {{"code", 0}, {"data", WechatUser}});
    const QString state = startWechat();
    ApiTest::LogCapture log;
    for (const QString &text :
         {linkFor(QStringLiteral("0123456789abcdef0123456789abcdef")), QStringLiteral("tamsel://login?code=c"),
          QStringLiteral("tamsel://login?code=&state=") + state, linkFor(state).replace("tamsel://login", "TAMSEL://login"),
          QStringLiteral("tamsel://login[?code=c&state=") + state, QStringLiteral("hello"),
          QString(3'000'000, QChar('z'))}) {
        copy(text);
        EXPECT_TRUE(dialog().isClipboardPollRunning());
    }
    // Blank clipboards are not even looked at.
    const int checked = log.count("CheckForWechatLoginCallback -- ");
    copy(QStringLiteral(" \r\n "));
    EXPECT_EQ(log.count("CheckForWechatLoginCallback -- "), checked);
    EXPECT_TRUE(fake().requests().empty());
    EXPECT_EQ(closes->size(), 0);
    EXPECT_GE(checked, 7);
}

TEST_F(WechatSignIn, AnUnreadableClipboardIsLoggedAndTriedAgain)
{
    ApiTest::LogCapture log;
    startWechat();
    clipboard.failing = true;
    const int seen = clipboard.reads;
    ASSERT_TRUE(TestSupport::runUntil([&] { return clipboard.reads >= seen + 3; }));
    EXPECT_GE(log.count("error|Error while monitoring"), 2);
    EXPECT_TRUE(dialog().isClipboardPollRunning());
}

TEST_F(WechatSignIn, LinkOverThePipeSignsIn)
{
    answer(ScanEndpoint, {{"code", 0}, {"data", WechatUser}});
    ApiTest::LogCapture log;
    const QString state = startWechat();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sendOverPipe(""); }));
    ASSERT_TRUE(sendOverPipe("\r\n"));
    ASSERT_TRUE(sendOverPipe("\xEF\xBB\xBF" + linkFor(QStringLiteral("ffffffffffffffffffffffffffffffff")).toUtf8() + "\r\n"));
    ASSERT_TRUE(sendOverPipe("\xEF\xBB\xBF" + linkFor(state).toUtf8() + "\r\nsecond line\r\n"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return closes->size() == 1; }));
    EXPECT_EQ(bodies().size(), 1u);
    EXPECT_EQ(bodies().at(0)["code"], "wx-code-123");
    EXPECT_EQ(log.count("info|create " + environment.pipeName.toStdString() + " server"), 1);
    EXPECT_EQ(log.count("info|wait for connection to " + environment.pipeName.toStdString()), 4);
    EXPECT_EQ(log.count("wx-code-123"), 0);
}

TEST_F(WechatSignIn, ClosingEndsThePipeServer)
{
    startWechat();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sendOverPipe(""); }));
    dialog().Cancel();
    EXPECT_FALSE(dialog().isClipboardPollRunning());
    EXPECT_FALSE(sendOverPipe(linkFor(QStringLiteral("x")).toUtf8()));
    EXPECT_TRUE(closedWith(false));
}

TEST_F(WechatSignIn, NoBrowserGivesAToastAndAnotherTry)
{
    browser.works = false;
    startWechat();
    EXPECT_EQ(toasts.texts, QStringList{"无法打开浏览器，请检查默认浏览器设置"});
    EXPECT_TRUE(dialog().EnableWechatLogin());
    EXPECT_FALSE(dialog().isClipboardPollRunning());
    EXPECT_FALSE(dialog().isPipeServerRunning());
    EXPECT_TRUE(dialog().pendingState().isEmpty());

    browser.works = true;
    startWechat();
    EXPECT_FALSE(dialog().EnableWechatLogin());
    EXPECT_TRUE(dialog().isClipboardPollRunning());
}

struct WechatAnswerCase {
    const char *name;
    Json reply;
    QString toast;
};

void PrintTo(const WechatAnswerCase &c, std::ostream *os) { *os << c.name; }

class WechatAnswerRules : public WechatSignIn, public testing::WithParamInterface<WechatAnswerCase> {};

TEST_P(WechatAnswerRules, LeaveTheDialogOpen)
{
    answer(ScanEndpoint, GetParam().reply);
    dialog().setAccount(QStringLiteral("13800000000"));
    dialog().setPassword(QStringLiteral("password123"));
    const QString state = startWechat();
    clipboard.text = linkFor(state);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !toasts.texts.isEmpty(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dialog().IsLoading(); }));
    EXPECT_EQ(toasts.texts, QStringList{GetParam().toast});
    EXPECT_EQ(closes->size(), 0);
    EXPECT_EQ(dialog().Password(), QStringLiteral("password123"));
    // The WeChat button stays off and the clipboard is no longer read; the pipe still listens.
    EXPECT_FALSE(dialog().EnableWechatLogin());
    EXPECT_FALSE(dialog().isClipboardPollRunning());
    EXPECT_TRUE(dialog().isPipeServerRunning());

    // The phone sign-in still works.
    answer(PhoneEndpoint, {{"code", 0}, {"data", WechatUser}});
    dialog().setIsChecked(false);
    run(dialog().TryLogin());
    EXPECT_TRUE(closedWith(true));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WechatAnswerRules,
    testing::Values(
        WechatAnswerCase{"NoAnswer", {{"status", 502}, {"body", "x"}, {"contentType", "text/plain"}}, "微信扫码登录失败"},
        WechatAnswerCase{"NameConflict", {{"code", 35004}, {"msg", "m"}}, "计算机名称冲突"},
        WechatAnswerCase{"Refused", {{"code", 1002}, {"msg", "二维码已过期"}}, "二维码已过期"},
        WechatAnswerCase{"RefusedWithoutMsg", {{"body", R"({"code":1002})"}}, "[3500X]抱歉，登录失败"},
        WechatAnswerCase{"SuccessWithoutData", {{"body", R"({"code":0})"}},
                         "登录失败：The sign-in answer carries no data."}),
    [](const testing::TestParamInfo<WechatAnswerCase> &info) { return std::string(info.param.name); });

class WechatCompanyStep : public WechatSignIn {
protected:
    void reachCompanies()
    {
        fake().setScenario({{"endpoints",
                             {{ScanEndpoint, {{"default", {{"code", 0}, {"data", WechatCompanies}}}}},
                              {ScanChooseEndpoint, {{"default", {{"code", 0}, {"data", WechatUser}}}}}}}});
        const QString state = startWechat();
        clipboard.text = linkFor(state);
        ASSERT_TRUE(TestSupport::runUntil([&] { return dialog().ShowCompanyListBox(); }));
        ASSERT_TRUE(TestSupport::runUntil([&] { return !dialog().IsLoading(); }));
    }
};

TEST_F(WechatCompanyStep, SendsTheFixedStateAndTheFirstStepsToken)
{
    reachCompanies();
    EXPECT_EQ(dialog().Items(), (QStringList{"甲公司", "乙公司"}));
    ASSERT_TRUE(GlobalData::UserInfo);
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("wx-step1"));
    EXPECT_EQ(closes->size(), 0);

    dialog().setSelectedCompanyName(QStringLiteral("乙公司"));
    run(dialog().TryLoginStep2());
    EXPECT_TRUE(closedWith(true));
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["state"], "state");
    EXPECT_EQ(sent[1]["token"], "wx-step1");
    EXPECT_EQ(sent[1]["company"], "乙公司");
    EXPECT_EQ(sent[1]["computerName"], "TEST-PC");
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("wx-final"));
    // No phone number typed: nothing to remember.
    EXPECT_TRUE(settingsFile().isEmpty());
}

TEST_F(WechatCompanyStep, SavesTheTypedAccountWhenRemembered)
{
    dialog().setAccount(QStringLiteral("13800000000"));
    dialog().setPassword(QStringLiteral("typed"));
    reachCompanies();
    dialog().setSelectedCompanyName(QStringLiteral("甲公司"));
    run(dialog().TryLoginStep2());
    EXPECT_TRUE(closedWith(true));
    const auto saved = LocalConfigJson::parse(settingsFile());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->LastUserName, QStringLiteral("13800000000"));
}

TEST_F(WechatCompanyStep, FailedStepKeepsTheFirstUser)
{
    reachCompanies();
    fake().setScenario(ApiTest::FakePrintService::answering(ScanChooseEndpoint, {{"code", 1003}, {"msg", "公司无效"}}));
    dialog().setSelectedCompanyName(QStringLiteral("甲公司"));
    run(dialog().TryLoginStep2());
    EXPECT_EQ(toasts.texts, QStringList{"公司无效"});
    EXPECT_FALSE(dialog().ShowCompanyListBox());
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("wx-step1"));
}

TEST_F(WechatCompanyStep, SignInButtonUsesThePhoneWithTheChosenCompany)
{
    dialog().setAccount(QStringLiteral("13800000000"));
    dialog().setPassword(QStringLiteral("password123"));
    reachCompanies();
    answer(CompanyEndpoint, {{"code", 0}, {"data", WechatUser}});
    dialog().setSelectedCompanyName(QStringLiteral("甲公司"));
    dialog().setIsChecked(false);
    run(dialog().TryLogin());
    EXPECT_TRUE(closedWith(true));
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["loginName"], "13800000000");
    EXPECT_EQ(sent[0]["company"], "甲公司");
}

} // namespace
