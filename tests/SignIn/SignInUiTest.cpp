#include "SignInFakes.h"

#include "AppDataFolders.h"
#include "AtSpiTree.h"
#include "ContrastCheck.h"

#include "Controls/OverlayDialogHostModel.h"
#include "Controls/QmlTypes.h"
#include "Controls/ToastHostModel.h"
#include "Dialogs/CustomDemoDialogViewModel.h"
#include "Dialogs/ModifyPasswordDialogViewModel.h"
#include "Dialogs/SystemSignInEnvironment.h"
#include "ApplicationExtensions.h"
#include "GlobalData.h"
#include "Services/ConfigStoreService.h"
#include "ViewModels/MainViewModel.h"
#include "Views/WindowFactory.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHostAddress>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Test discovery runs this binary outside ctest's environment: give it a platform anyway.
const bool platformChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

QQuickItem *findOne(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findOne(child, objectName))
            return found;
    return nullptr;
}

// Visible on screen: shown itself and by all its ancestors.
bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Names and descriptions in the window's accessibility tree.
QStringList accessibleLabels(QQuickWindow *window)
{
    QStringList labels;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || depth > 64 || node->state().invisible)
            return;
        labels << node->text(QAccessible::Name) << node->text(QAccessible::Description);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    labels.removeAll(QString());
    return labels;
}

// What the sign-in operations answer in these tests.
LoginAnswer g_phoneAnswer;

SignInApi cannedApi()
{
    SignInApi api;
    api.loginByPhone = [](QString, QString) -> QCoro::Task<LoginAnswer> { co_return g_phoneAnswer; };
    api.loginByPhoneAndCompanyName = [](QString, QString, QString) -> QCoro::Task<LoginAnswer> { co_return g_phoneAnswer; };
    api.loginByWechat = [](QString, QString, QString) -> QCoro::Task<LoginAnswer> { co_return std::nullopt; };
    api.loginByWechatStep2 = [](QString, QString, QString) -> QCoro::Task<LoginAnswer> { co_return std::nullopt; };
    return api;
}

// The real main window with its overlay host; the main view asks for sign-in when it loads,
// which opens the real sign-in dialog view over it.
class SignInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalData::UserInfo.reset();
        g_phoneAnswer.reset();
        QmlTypes::prepareEngine(engine);
    }

    void open()
    {
        MainViewModel::Factories factories;
        factories.loginDialog = [this]() -> QObject * {
            SignInEnvironment environment;
            environment.api = cannedApi();
            environment.clipboard = &clipboard;
            environment.browser = &browser;
            environment.pipeName = QStringLiteral("signin-ui-test-pipe");
            dialog = new CustomDemoDialogViewModel(environment);
            return dialog;
        };
        factories.passwordChangeDialog = []() -> QObject * { return new ModifyPasswordDialogViewModel; };
        factories.networkInterfaces = [] {
            return QList<NetworkInterfaceInfo>{{QStringLiteral("eth0"), QStringLiteral("wired"), true,
                                                {QHostAddress(QStringLiteral("192.168.1.20"))}}};
        };
        main = std::make_unique<MainViewModel>(factories);
        window.reset(WindowFactory::create(engine, QStringLiteral("Views/MainWindow.qml"),
                                           {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(main.get())}}));
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(TestSupport::runUntil([&] { return window->isExposed(); }));
        ASSERT_TRUE(TestSupport::runUntil([&] { return item("loginButton") != nullptr; }));
    }

    void TearDown() override
    {
        window.reset();
        main.reset();
    }

    QQuickItem *item(const char *name) { return findOne(window->contentItem(), QString::fromUtf8(name)); }

    void typeInto(const char *field, const QString &text)
    {
        QQuickItem *target = item(field);
        target->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    QTemporaryDir roaming;
    TestSupport::MovedAppDataFolder movedRoaming{TestSupport::AppDataFolder::Roaming, roaming.path()};
    FakeClipboard clipboard;
    FakeBrowser browser;
    QQmlEngine engine;
    std::unique_ptr<MainViewModel> main;
    std::unique_ptr<QQuickWindow> window;
    QPointer<CustomDemoDialogViewModel> dialog;
};

TEST_F(SignInWindow, ShowsTheRememberedAccountWithTheTextMasked)
{
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800000000"), QStringLiteral("pw12345")));
    open();
    QQuickItem *account = item("accountField");
    QQuickItem *password = item("passwordField");
    ASSERT_TRUE(TestSupport::runUntil([&] { return account->property("text").toString() == "13800000000"; }));
    EXPECT_EQ(password->property("text").toString(), QStringLiteral("pw12345"));
    EXPECT_EQ(password->property("displayText").toString(), QStringLiteral("*******"));
    EXPECT_TRUE(item("rememberCheck")->property("checked").toBool());
    EXPECT_TRUE(shown(item("signInForm")));
    EXPECT_FALSE(shown(item("companyLayer")));
    // The window's own toast manager is the dialog's.
    auto *windowToasts = dynamic_cast<ToastManager *>(window->property("toastManager").value<QObject *>());
    ASSERT_NE(windowToasts, nullptr);
    EXPECT_TRUE(TestSupport::runUntil([&] { return dialog->toastManager() == windowToasts; }));
}

TEST_F(SignInWindow, SignInNeedsNineCharactersAndAPassword)
{
    open();
    QQuickItem *login = item("loginButton");
    typeInto("passwordField", QStringLiteral("secret"));
    typeInto("accountField", QStringLiteral("12345678"));
    EXPECT_EQ(dialog->Account(), QStringLiteral("12345678"));
    EXPECT_EQ(item("passwordField")->property("displayText").toString(), QStringLiteral("******"));
    EXPECT_FALSE(login->isEnabled());
    typeInto("accountField", QStringLiteral("9"));
    EXPECT_TRUE(login->isEnabled());
    item("passwordField")->setProperty("text", QString());
    typeInto("passwordField", QStringLiteral("x"));
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_FALSE(login->isEnabled());
}

TEST_F(SignInWindow, CompaniesCoverTheFormAndAreChosenByTheirText)
{
    ApiResult<LirretClientLoginResultVo> companies;
    companies.data = LirretClientLoginResultVo{};
    companies.data->items = QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")};
    g_phoneAnswer = companies;
    open();
    typeInto("accountField", QStringLiteral("13800000000"));
    typeInto("passwordField", QStringLiteral("pw"));
    click(item("loginButton"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown(item("companyLayer")); }));

    QQuickItem *layer = item("companyLayer");
    EXPECT_TRUE(sceneRect(layer).contains(sceneRect(item("accountField"))));
    EXPECT_EQ(sceneRect(item("companyList")).top(), sceneRect(layer).top());
    EXPECT_GT(layer->z() + 0.5, item("signInForm")->z()); // drawn after the form, over it
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown(item("company:乙公司")); }));
    QQuickItem *second = item("company:乙公司");
    EXPECT_TRUE(shown(item("company:甲公司")));
    // Without a WeChat start the list offers no "点我登录"; "登录" still signs in.
    EXPECT_FALSE(shown(item("confirmLoginButton")));
    EXPECT_TRUE(shown(item("loginButton")));
    EXPECT_TRUE(shown(item("wechatButton")));

    click(second);
    EXPECT_EQ(dialog->SelectedCompanyName(), QStringLiteral("乙公司"));
    const QStringList labels = accessibleLabels(window.get());
    EXPECT_TRUE(labels.contains(QStringLiteral("甲公司")));
    EXPECT_TRUE(labels.contains(QStringLiteral("乙公司")));
}

TEST_F(SignInWindow, ConfirmButtonAppearsOnlyAfterAWechatStart)
{
    ApiResult<LirretClientLoginResultVo> companies;
    companies.data = LirretClientLoginResultVo{};
    companies.data->items = QStringList{QStringLiteral("甲公司")};
    g_phoneAnswer = companies;
    open();
    QQuickItem *wechat = item("wechatButton");
    EXPECT_TRUE(wechat->isEnabled());
    click(wechat);
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_FALSE(wechat->isEnabled());
    click(wechat);
    EXPECT_EQ(browser.opened.size(), 1);

    typeInto("accountField", QStringLiteral("13800000000"));
    typeInto("passwordField", QStringLiteral("pw"));
    click(item("loginButton"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown(item("companyLayer")); }));
    EXPECT_TRUE(shown(item("confirmLoginButton")));
}

TEST_F(SignInWindow, EveryControlCarriesItsLabel)
{
    open();
    const QStringList labels = accessibleLabels(window.get());
    for (const char *label : {"手机号", "密码", "记住我", "微信扫码登录", "登录"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label << " in " << labels.join('|').toStdString();
    const QStringList passwordChange = {QStringLiteral("旧密码"), QStringLiteral("新密码"), QStringLiteral("确定")};
    for (const QString &label : passwordChange)
        EXPECT_FALSE(labels.contains(label));
}

TEST_F(SignInWindow, PasswordChangeDialogMasksAndEnablesByTheRule)
{
    open();
    auto *host = window->property("dialogHost").value<OverlayDialogHostModel *>();
    ASSERT_NE(host, nullptr);
    auto *change = new ModifyPasswordDialogViewModel;
    QPointer<ModifyPasswordDialogViewModel> changeVm(change);
    bool ended = false;
    QVariant result;
    // Everything the coroutine uses is a parameter: a lambda's captures die at its first wait.
    [](OverlayDialogHostModel *host, QObject *viewModel, QVariant *result, bool *ended) -> QCoro::Task<> {
        DialogOptions options;
        options.title = QStringLiteral("请修改初始密码");
        *result = co_await host->ShowDialog(viewModel, options);
        *ended = true;
    }(host, change, &result, &ended);
    ASSERT_TRUE(TestSupport::runUntil([&] { return item("confirmButton") != nullptr; }));
    QQuickItem *confirm = item("confirmButton");
    EXPECT_FALSE(confirm->isEnabled());
    typeInto("oldPasswordField", QStringLiteral("12345678"));
    typeInto("newPasswordField", QStringLiteral("new"));
    EXPECT_EQ(item("oldPasswordField")->property("displayText").toString(), QStringLiteral("********"));
    EXPECT_EQ(item("newPasswordField")->property("displayText").toString(), QStringLiteral("***"));
    EXPECT_FALSE(confirm->isEnabled());
    typeInto("oldPasswordField", QStringLiteral("9"));
    EXPECT_TRUE(confirm->isEnabled());
    const QStringList labels = accessibleLabels(window.get());
    for (const char *label : {"旧密码", "新密码", "确定"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;

    click(confirm);
    EXPECT_FALSE(confirm->isEnabled());
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended; }));
    EXPECT_EQ(result, QVariant(true));
}

TEST_F(SignInWindow, SignInWithAnInitialPasswordAsksForANewOne)
{
    ApiResult<LirretClientLoginResultVo> success;
    success.data = LirretClientLoginResultVo{};
    success.data->token = QStringLiteral("tok");
    success.data->resetPwd = true;
    g_phoneAnswer = success;
    open();
    typeInto("accountField", QStringLiteral("13800000000"));
    typeInto("passwordField", QStringLiteral("pw"));
    click(item("rememberCheck"));
    EXPECT_FALSE(dialog->IsChecked());
    click(item("loginButton"));

    // The sign-in dialog goes, the password change comes in its place.
    ASSERT_TRUE(TestSupport::runUntil([&] { return item("confirmButton") != nullptr && item("loginButton") == nullptr; },
                                      3000));
    ASSERT_TRUE(GlobalData::UserInfo);
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("tok"));
    EXPECT_TRUE(accessibleLabels(window.get()).contains(QStringLiteral("请修改初始密码")));
    EXPECT_TRUE(main->IsLogin());
    typeInto("oldPasswordField", QStringLiteral("123456789"));
    typeInto("newPasswordField", QStringLiteral("n"));
    click(item("confirmButton"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return item("confirmButton") == nullptr; }));
}

TEST(SystemClipboard, IsReadThroughTheApplicationsWindowOnly)
{
    ClipboardReader *clipboard = systemSignInEnvironment().clipboard;
    ASSERT_NE(clipboard, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("tamsel://login?code=c&state=s"));
    ApplicationExtensions::setMainWindow(nullptr);
    EXPECT_EQ(QCoro::waitFor(clipboard->ReadText()), std::nullopt);

    QWindow window;
    ApplicationExtensions::setMainWindow(&window);
    EXPECT_EQ(QCoro::waitFor(clipboard->ReadText()), QStringLiteral("tamsel://login?code=c&state=s"));
    // Only read: the text stays.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tamsel://login?code=c&state=s"));
    ApplicationExtensions::setMainWindow(nullptr);
}

// Every text of the sign-in dialog, its company list and the password-change dialog reads against
// what lies behind it, in the light and the dark theme, the toggle following the system or
// overriding it.
TEST_F(SignInWindow, EveryTextReadsInEveryTheme)
{
    ApiResult<LirretClientLoginResultVo> companies;
    companies.data = LirretClientLoginResultVo{};
    companies.data->items = QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")};
    g_phoneAnswer = companies;
    open();
    typeInto("accountField", QStringLiteral("138"));
    Contrast::expectReadableInEveryTheme(engine, window.get(), "sign-in");

    Contrast::applyTheme(engine, Contrast::themeCases().front());
    typeInto("accountField", QStringLiteral("00000000"));
    typeInto("passwordField", QStringLiteral("pw"));
    click(item("loginButton"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown(item("company:乙公司")); }));
    click(item("company:乙公司"));
    Contrast::expectReadableInEveryTheme(engine, window.get(), "companies");

    auto *host = window->property("dialogHost").value<OverlayDialogHostModel *>();
    ASSERT_NE(host, nullptr);
    [](OverlayDialogHostModel *host, QObject *viewModel) -> QCoro::Task<> {
        DialogOptions options;
        options.title = QStringLiteral("请修改初始密码");
        co_await host->ShowDialog(viewModel, options);
    }(host, new ModifyPasswordDialogViewModel);
    ASSERT_TRUE(TestSupport::runUntil([&] { return item("confirmButton") != nullptr; }));
    Contrast::expectReadableInEveryTheme(engine, window.get(), "password-change");
    Contrast::restoreSystem(engine);
}

// What a screen reader hears of both dialogs over AT-SPI: each field by its label. Needs a real
// display and the accessibility bus; the ctest entry "signin_atspi" runs it under Xvfb with a
// session bus of its own, elsewhere it is skipped.
TEST_F(SignInWindow, ScreenReadersHearEveryFieldOverAtSpi)
{
    if (!AtSpiTree::available())
        GTEST_SKIP() << "needs a display and the accessibility bus";
    using AtSpiTree::dump;
    using AtSpiTree::heard;
    using AtSpiTree::hears;

    open();
    const QList<AtSpiTree::Node> signIn = heard();
    EXPECT_TRUE(hears(signIn, QStringLiteral("text"), QStringLiteral("手机号"))) << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("password text"), QStringLiteral("密码"))) << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("check box"), QStringLiteral("记住我"))) << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("push button"), QStringLiteral("登录"))) << dump(signIn);
    // Behind the dialog, the main window's menu, footer and theme toggle.
    for (const char *entry : {"打印机", "扫描文件", "待取件", "设置", "我的"})
        EXPECT_TRUE(hears(signIn, QStringLiteral("list item"), QString::fromUtf8(entry))) << entry << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("push button"), QStringLiteral("反馈"))) << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("push button"), QStringLiteral("主题："), true)) << dump(signIn);
    EXPECT_TRUE(hears(signIn, QStringLiteral("dialog"), QStringLiteral("请登录"))) << dump(signIn);

    auto *host = window->property("dialogHost").value<OverlayDialogHostModel *>();
    ASSERT_NE(host, nullptr);
    [](OverlayDialogHostModel *host, QObject *viewModel) -> QCoro::Task<> {
        DialogOptions options;
        options.title = QStringLiteral("请修改初始密码");
        co_await host->ShowDialog(viewModel, options);
    }(host, new ModifyPasswordDialogViewModel);
    ASSERT_TRUE(TestSupport::runUntil([&] { return item("confirmButton") != nullptr; }));
    const QList<AtSpiTree::Node> change = heard();
    EXPECT_TRUE(hears(change, QStringLiteral("password text"), QStringLiteral("旧密码"))) << dump(change);
    EXPECT_TRUE(hears(change, QStringLiteral("password text"), QStringLiteral("新密码"))) << dump(change);
    EXPECT_TRUE(hears(change, QStringLiteral("push button"), QStringLiteral("确定"))) << dump(change);
    EXPECT_TRUE(hears(change, QStringLiteral("dialog"), QStringLiteral("请修改初始密码"))) << dump(change);
}

} // namespace
