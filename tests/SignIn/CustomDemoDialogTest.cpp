#include "SignInDialogFixture.h"

#include "Services/LocalConfigJson.h"
#include "Services/SimpleCrypto.h"

#include <QDir>

namespace {

using Json = nlohmann::json;

const Json SignedInUser = {{"userId", 7}, {"token", "tok-7"}, {"name", "用户"}, {"resetPwd", false}};
const Json Companies = {{"userId", 0}, {"token", ""}, {"items", {"甲公司", "乙公司"}}};

struct AnswerCase {
    const char *name;
    Json reply; // an envelope, or {"body": raw text}
    bool companyListShown;
    QString toast;       // null: no toast
    bool closes;
    bool passwordKept;
    bool listShownAfter;
};

void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }

class AnswerRules : public SignInDialog, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerRules, Apply)
{
    const AnswerCase &c = GetParam();
    CustomDemoDialogViewModel &vm = dialog();
    vm.setAccount(QStringLiteral("13800000000"));
    vm.setPassword(QStringLiteral("password123"));
    if (c.companyListShown) {
        answer(PhoneEndpoint, {{"code", 0}, {"data", Companies}});
        run(vm.TryLogin());
        ASSERT_TRUE(vm.ShowCompanyListBox());
        vm.setSelectedCompanyName(QStringLiteral("乙公司"));
        toasts.texts.clear();
    }
    answer(c.companyListShown ? CompanyEndpoint : PhoneEndpoint, c.reply);
    vm.setIsChecked(false);
    run(vm.TryLogin());

    EXPECT_EQ(toasts.texts, c.toast.isNull() ? QStringList() : QStringList{c.toast});
    EXPECT_TRUE(toasts.allInformation);
    EXPECT_EQ(closes->size(), c.closes ? 1 : 0);
    EXPECT_EQ(GlobalData::UserInfo.has_value(), c.closes);
    EXPECT_EQ(vm.Password(), c.passwordKept ? QStringLiteral("password123") : QString());
    EXPECT_EQ(vm.ShowCompanyListBox(), c.listShownAfter);
    if (!c.listShownAfter) {
        EXPECT_TRUE(vm.Items().isEmpty());
    }
    EXPECT_FALSE(vm.IsLoading());
    EXPECT_EQ(vm.Account(), QStringLiteral("13800000000"));
}

const Json NoAnswer = {{"status", 500}, {"body", "down"}, {"contentType", "text/plain"}};
const Json WithoutMsg = {{"body", R"({"code":1001,"ok":false})"}};
const Json SuccessWithoutData = {{"body", R"({"code":0,"ok":true,"msg":"ok"})"}};

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerRules,
    testing::Values(
        AnswerCase{"NoAnswer", NoAnswer, false, "登录失败，请检查手机号和密码", false, true, false},
        AnswerCase{"NoAnswerHidesList", NoAnswer, true, "登录失败，请检查手机号和密码", false, true, false},
        AnswerCase{"Companies", {{"code", 0}, {"data", Companies}}, false, QString(), false, true, true},
        AnswerCase{"Success", {{"code", 0}, {"data", SignedInUser}}, false, QString(), true, true, false},
        AnswerCase{"SuccessWithCompany", {{"code", 0}, {"data", SignedInUser}}, true, QString(), true, true, true},
        AnswerCase{"NameConflict", {{"code", 35004}, {"msg", "冲突"}}, false, "计算机名称冲突", false, true, false},
        AnswerCase{"NameConflictKeepsList", {{"code", 35004}}, true, "计算机名称冲突", false, true, true},
        AnswerCase{"RefusedWithMsg", {{"code", 1001}, {"msg", "账号或密码错误"}}, false, "账号或密码错误", false, false, false},
        AnswerCase{"RefusalHidesList", {{"code", 1001}, {"msg", "不对"}}, true, "不对", false, false, false},
        AnswerCase{"RefusedWithoutMsg", WithoutMsg, false, "[3500X]抱歉，登录失败", false, false, false},
        AnswerCase{"RefusedWithEmptyMsg", {{"code", 1001}, {"msg", ""}}, false, "", false, false, false},
        AnswerCase{"SuccessWithoutData", SuccessWithoutData, false, "登录失败：The sign-in answer carries no data.",
                   false, true, false}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(SignInDialog, PhoneSignInSendsTheTypedValuesAndSetsTheUser)
{
    answer(PhoneEndpoint, {{"code", 0}, {"data", SignedInUser}});
    dialog().setAccount(QStringLiteral("13900000000"));
    dialog().setPassword(QStringLiteral("pass word+1"));
    dialog().setIsChecked(false);
    run(dialog().TryLogin());
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["loginName"], "13900000000");
    EXPECT_EQ(sent[0]["password"], "pass word+1");
    ASSERT_TRUE(GlobalData::UserInfo);
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("tok-7"));
    EXPECT_TRUE(closedWith(true));
    EXPECT_EQ(settingsFile(), QByteArray()); // not remembered
}

TEST_F(SignInDialog, CompanyChoiceNeedsASelectionThenSendsIt)
{
    answer(PhoneEndpoint, {{"code", 0}, {"data", Companies}});
    CustomDemoDialogViewModel &vm = dialog();
    QSignalSpy itemsChanged(&vm, &CustomDemoDialogViewModel::ItemsChanged);
    vm.setAccount(QStringLiteral("13800000000"));
    vm.setPassword(QStringLiteral("password123"));
    run(vm.TryLogin());
    EXPECT_EQ(vm.Items(), (QStringList{"甲公司", "乙公司"}));
    EXPECT_EQ(itemsChanged.size(), 1);
    EXPECT_FALSE(GlobalData::UserInfo);
    EXPECT_EQ(closes->size(), 0);

    fake().setScenario(ApiTest::FakePrintService::answering(CompanyEndpoint, {{"code", 0}, {"data", SignedInUser}}));
    vm.setSelectedCompanyName(QStringLiteral("  "));
    run(vm.TryLogin());
    EXPECT_EQ(toasts.texts, QStringList{"请选择登录目标"});
    EXPECT_TRUE(fake().requests().empty());
    EXPECT_FALSE(vm.IsLoading());

    vm.setSelectedCompanyName(QStringLiteral("乙公司"));
    run(vm.TryLogin());
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["company"], "乙公司");
    EXPECT_TRUE(closedWith(true));
}

TEST_F(SignInDialog, RememberedAccountIsSavedProtected)
{
    answer(PhoneEndpoint, {{"code", 0}, {"data", SignedInUser}});
    dialog().setAccount(QStringLiteral("13900000000"));
    dialog().setPassword(QStringLiteral("password123"));
    run(dialog().TryLogin());
    EXPECT_TRUE(closedWith(true));
    const auto saved = LocalConfigJson::parse(settingsFile());
    ASSERT_TRUE(saved && saved->Pwd);
    EXPECT_EQ(saved->LastUserName, QStringLiteral("13900000000"));
    EXPECT_EQ(SimpleCrypto::Decrypt(*saved->Pwd), QStringLiteral("password123"));
    EXPECT_FALSE(settingsFile().contains("password123"));

    // The next dialog shows it again.
    dropDialog();
    run(dialog().LoadSavedAccountAsync());
    EXPECT_EQ(dialog().Account(), QStringLiteral("13900000000"));
    EXPECT_EQ(dialog().Password(), QStringLiteral("password123"));
    EXPECT_TRUE(dialog().IsChecked());
}

TEST_F(SignInDialog, UncheckedSignInLeavesTheRememberedAccount)
{
    run(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13700000000"), QStringLiteral("old-password")));
    const QByteArray before = settingsFile();
    answer(PhoneEndpoint, {{"code", 0}, {"data", SignedInUser}});
    dialog().setAccount(QStringLiteral("13900000000"));
    dialog().setPassword(QStringLiteral("password123"));
    dialog().setIsChecked(false);
    run(dialog().TryLogin());
    EXPECT_TRUE(closedWith(true));
    EXPECT_EQ(settingsFile(), before);
}

TEST_F(SignInDialog, ConfirmAfterCompaniesSavesBeforeClosing)
{
    answer(PhoneEndpoint, {{"code", 0}, {"data", Companies}});
    CustomDemoDialogViewModel &vm = dialog();
    vm.setAccount(QStringLiteral("13800000000"));
    vm.setPassword(QStringLiteral("password123"));
    run(vm.TryLogin());
    answer(CompanyEndpoint, {{"code", 0}, {"data", SignedInUser}});
    vm.setSelectedCompanyName(QStringLiteral("甲公司"));
    QByteArray fileWhenClosed;
    QObject::connect(&vm, &CustomDemoDialogViewModel::RequestClose, [&] { fileWhenClosed = settingsFile(); });
    run(vm.TryLoginStep2());
    EXPECT_TRUE(closedWith(true));
    EXPECT_EQ(bodies().at(0)["company"], "甲公司");
    const auto saved = LocalConfigJson::parse(fileWhenClosed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->LastUserName, QStringLiteral("13800000000"));
}

TEST_F(SignInDialog, OkNeedsMoreThanEightCharactersAndAPassword)
{
    CustomDemoDialogViewModel &vm = dialog();
    QSignalSpy changed(vm.OK(), &Command::canExecuteChanged);
    EXPECT_FALSE(vm.OK()->canExecute());
    vm.setPassword(QStringLiteral("p"));
    vm.setAccount(QStringLiteral("12345678"));
    EXPECT_FALSE(vm.OK()->canExecute());
    vm.setAccount(QStringLiteral("123456789"));
    EXPECT_TRUE(vm.OK()->canExecute());
    vm.setPassword(QString(""));
    EXPECT_FALSE(vm.OK()->canExecute());
    EXPECT_GE(changed.size(), 3);
    EXPECT_TRUE(vm.ConfirmLogin()->canExecute());
    EXPECT_TRUE(vm.OpenWechatLoginPage()->canExecute());
}

TEST_F(SignInDialog, OkIsDisabledWhileItsAttemptRuns)
{
    answer(PhoneEndpoint, {{"code", 1001}, {"msg", "no"}, {"delayMs", 300}});
    CustomDemoDialogViewModel &vm = dialog();
    vm.setAccount(QStringLiteral("123456789"));
    vm.setPassword(QStringLiteral("p"));
    vm.OK()->execute();
    EXPECT_TRUE(vm.IsLoading());
    EXPECT_FALSE(vm.OK()->canExecute());
    EXPECT_TRUE(vm.ConfirmLogin()->canExecute());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !vm.IsLoading(); }));
    EXPECT_EQ(vm.Password(), QString());
    EXPECT_FALSE(vm.OK()->canExecute()); // the refusal emptied the password
}

TEST_F(SignInDialog, CancelAndCloseAnswerFalseAndNothing)
{
    dialog().Cancel();
    dialog().Close();
    ASSERT_EQ(closes->size(), 2);
    EXPECT_EQ(closes->at(0).at(0), QVariant(false));
    EXPECT_FALSE(closes->at(1).at(0).isValid());
}

TEST_F(SignInDialog, WithoutToastManagerNothingIsShownButTheRuleStillApplies)
{
    answer(PhoneEndpoint, {{"code", 1001}, {"msg", "no"}});
    dialog().setToastManager(nullptr);
    dialog().setAccount(QStringLiteral("123456789"));
    dialog().setPassword(QStringLiteral("p"));
    run(dialog().TryLogin());
    EXPECT_TRUE(toasts.texts.isEmpty());
    EXPECT_EQ(dialog().Password(), QString());
}

TEST_F(SignInDialog, PasswordNeverReachesTheLog)
{
    ApiTest::LogCapture log;
    answer(PhoneEndpoint, {{"code", 0}, {"data", SignedInUser}});
    dialog().setAccount(QStringLiteral("13900000000"));
    dialog().setPassword(QStringLiteral("Very-Secret-Pw"));
    run(dialog().TryLogin());
    EXPECT_TRUE(closedWith(true));
    EXPECT_EQ(log.count("Very-Secret-Pw"), 0);
}

// What a new dialog shows for the settings it finds.
class RememberedAccount : public SignInDialog {
protected:
    void writeSettings(const QByteArray &content)
    {
        QDir().mkpath(ConfigStoreService::ConfigDir());
        QFile file(ConfigStoreService::ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void load()
    {
        dialog().setAccount(QStringLiteral("typed-before"));
        dialog().setPassword(QStringLiteral("typed-pw"));
        run(dialog().LoadSavedAccountAsync());
    }
};

TEST_F(RememberedAccount, MissingOrBrokenSettingsEmptyThePhoneOnly)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("{\"Pwd\": 1}"), QByteArray(5000, '\x9c'),
                                      QByteArray(200000, '[')}) {
        if (!content.isNull())
            writeSettings(content);
        load();
        EXPECT_EQ(dialog().Account(), QString());
        EXPECT_EQ(dialog().Password(), QStringLiteral("typed-pw"));
        dropDialog();
    }
    EXPECT_TRUE(toasts.texts.isEmpty());
}

TEST_F(RememberedAccount, UndecryptablePasswordIsLeftOut)
{
    const QString otherKeys = SimpleCrypto::EncryptWithKey(QByteArray(32, 'k'), QStringLiteral("pw"));
    for (const QString &pwd : {QStringLiteral("not base64 at all"), QStringLiteral("AAAA"), otherKeys}) {
        writeSettings(LocalConfigJson::serialize({QStringLiteral("13800000000"), pwd, false}));
        load();
        EXPECT_EQ(dialog().Account(), QStringLiteral("13800000000"));
        EXPECT_EQ(dialog().Password(), QStringLiteral("typed-pw")); // left as it was
        dropDialog();
    }
    EXPECT_TRUE(toasts.texts.isEmpty());
}

TEST_F(RememberedAccount, NameWithoutPasswordKeepsTheTypedPassword)
{
    writeSettings(LocalConfigJson::serialize({QStringLiteral("13800000000"), std::nullopt, true}));
    load();
    EXPECT_EQ(dialog().Account(), QStringLiteral("13800000000"));
    EXPECT_EQ(dialog().Password(), QStringLiteral("typed-pw"));
}

} // namespace
