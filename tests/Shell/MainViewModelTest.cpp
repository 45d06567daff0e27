#include "Controls/OverlayDialogHostModel.h"
#include "GlobalData.h"
#include "ShellFakes.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class MainViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalData::UserInfo.reset();
        GlobalData::myIps.clear();
        GlobalData::desktopIp.clear();
        GlobalData::os.clear();
        vm = std::make_unique<MainViewModel>(world.factories());
        vm->setNotificationManager(&notices);
        vm->setDialogHost(&host);
    }

    OverlayDialog *openDialog(int index = 0)
    {
        return static_cast<OverlayDialog *>(host.dialogs().value(index));
    }

    // Runs the sign-in flow until its dialog is open, then closes it with `result`.
    void signIn(const QString &source, const QVariant &result = true)
    {
        QCoro::Task<> flow = vm->ShowLoginAsync(source);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !host.dialogs().isEmpty(); }));
        world.dialogs.back()->finish(result);
        ASSERT_TRUE(TestSupport::runUntil([&] { return flow.isReady(); }));
    }

    void click(const QString &key) { MessageBus::instance().send(QStringLiteral("MenuClick"), key); }

    FakeWorld world;
    FakeNotificationManager notices;
    OverlayDialogHostModel host;
    std::unique_ptr<MainViewModel> vm;
};

TEST_F(MainViewModelTest, StartsSignedOutWithoutPageAndWithFooterText)
{
    EXPECT_FALSE(vm->IsLogin());
    EXPECT_FALSE(vm->NetworkError());
    EXPECT_EQ(vm->Content(), nullptr);
    EXPECT_EQ(vm->FooterText(), QStringLiteral("反馈"));
    EXPECT_EQ(vm->Menus()->MenuItems().size(), 5);
}

TEST_F(MainViewModelTest, FooterTextFollowsTheCollapsedMenu)
{
    vm->setIsCollapsed(true);
    EXPECT_TRUE(vm->FooterText().isNull());
    vm->setIsCollapsed(false);
    EXPECT_EQ(vm->FooterText(), QStringLiteral("反馈"));
}

TEST_F(MainViewModelTest, SignInOpensTheDialogWithItsOptionsAndSetsTheAddressAndSystem)
{
    world.interfaces = {ethernet(QStringLiteral("10.0.0.7")), ethernet(QStringLiteral("10.0.0.8"))};
    QCoro::Task<> flow = vm->ShowLoginAsync(QString());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !host.dialogs().isEmpty(); }));
    OverlayDialog *dialog = openDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("请登录"));
    EXPECT_FALSE(dialog->showCloseButton());
    EXPECT_FALSE(dialog->closeOnClickOutside());
    EXPECT_TRUE(dialog->draggable());
    EXPECT_TRUE(host.isModal());
    EXPECT_EQ(GlobalData::desktopIp, QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(GlobalData::os.isEmpty());

    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return flow.isReady(); }));
    EXPECT_TRUE(vm->IsLogin());
    EXPECT_FALSE(host.isModal());
}

TEST_F(MainViewModelTest, DialogEndingWithoutSuccessLeavesOrSignsTheUserOut)
{
    for (const QVariant &result : {QVariant(false), QVariant()}) {
        signIn(QString(), true);
        ASSERT_TRUE(vm->IsLogin());
        signIn(QStringLiteral("MyDevice"), result);
        EXPECT_FALSE(vm->IsLogin()) << result.typeName();
    }
}

TEST_F(MainViewModelTest, NoNetworkShowsTheErrorCardAndNoDialog)
{
    world.interfaces = {};
    QCoro::Task<> flow = vm->ShowLoginAsync(QString());
    ASSERT_TRUE(TestSupport::runUntil([&] { return flow.isReady(); }));
    EXPECT_TRUE(vm->NetworkError());
    EXPECT_TRUE(host.dialogs().isEmpty());
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].content, QStringLiteral("未能获取到本机IP地址，请检查网络连接"));
    EXPECT_EQ(notices.shown[0].kind, NoticeKind::Error);
    EXPECT_EQ(notices.shown[0].expirationMs, 20000);
}

TEST_F(MainViewModelTest, MenuClickWithNetworkErrorRepeatsTheCheckThenAsksForSignIn)
{
    world.interfaces = {};
    vm->RefreshNetwork();
    click(QStringLiteral("Printers"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return notices.shown.size() >= 2; }));
    TestSupport::runUntil([] { return false; }, 50); // time for a dialog that must not open
    EXPECT_TRUE(host.dialogs().isEmpty());
    EXPECT_EQ(notices.shown.size(), 2u); // one per check

    world.interfaces = {ethernet()};
    click(QStringLiteral("Printers"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !host.dialogs().isEmpty(); }));
    EXPECT_FALSE(vm->NetworkError());
    EXPECT_TRUE(world.pagesMade.empty());

    // Signed in now, the page that was clicked is still not shown until the next click.
    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return vm->IsLogin(); }));
    EXPECT_EQ(vm->Content(), nullptr);
    click(QStringLiteral("Printers"));
    ASSERT_NE(vm->Content(), nullptr);
    EXPECT_EQ(static_cast<FakePageViewModel *>(vm->Content())->key, QStringLiteral("Printers"));
}

TEST_F(MainViewModelTest, SignedInNavigationMakesANewPageForEveryKnownKeyOnly)
{
    signIn(QString());
    for (const char *key : {"Printers", "Scanner", "Files", "Settings", "MyDevices", "Printers"}) {
        QObject *before = vm->Content();
        click(QString::fromLatin1(key));
        EXPECT_NE(vm->Content(), before) << key;
        EXPECT_EQ(static_cast<FakePageViewModel *>(vm->Content())->key, QString::fromLatin1(key));
    }
    QObject *current = vm->Content();
    for (const char *key : {"printers", "Feedback", "", "Printers "}) {
        click(QString::fromLatin1(key));
        EXPECT_EQ(vm->Content(), current) << key;
    }
}

TEST_F(MainViewModelTest, AKeyWithoutAPageYetChangesNothing)
{
    signIn(QString());
    MainViewModel::Factories factories = world.factories();
    factories.page = [](const QString &) -> QObject * { return nullptr; };
    MainViewModel bare(factories);
    QSignalSpy changed(&bare, &MainViewModel::ContentChanged);
    bare.OnRequestNavigation(QStringLiteral("Printers"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(MainViewModelTest, AReplacedPageIsDestroyedWithItsSubscriptions)
{
    signIn(QString());
    click(QStringLiteral("Files"));
    QPointer<QObject> first = vm->Content();
    click(QStringLiteral("Files"));
    // Destroyed at the next turn of the event loop, once its view has let go of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first.isNull());
    MessageBus::instance().send(QStringLiteral("CancelJob"), qint64(7));
    EXPECT_EQ(world.pageHeardCancel, 1); // only the page on show heard it
}

TEST_F(MainViewModelTest, FeedbackOpensWhileSignedOutAndLeavesTheMenuSelection)
{
    QObject *selected = vm->Menus()->MenuItems().at(1);
    vm->Menus()->setSelectedMenuItem(selected);
    vm->Feedback()->execute();
    ASSERT_NE(vm->Content(), nullptr);
    EXPECT_EQ(static_cast<FakePageViewModel *>(vm->Content())->key, QStringLiteral("Feedback"));
    EXPECT_EQ(vm->Menus()->SelectedMenuItem(), selected);
    EXPECT_TRUE(host.dialogs().isEmpty());
}

TEST_F(MainViewModelTest, AfterSignInThePasswordChangeAndReloadFollowTheSource)
{
    struct Case {
        std::optional<bool> resetPwd;
        QString source;
        bool expectPasswordDialog;
        bool expectReload;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("MyDevice"), false, false},
        {false, QStringLiteral("PendingFile"), false, true},
        {true, QStringLiteral("PendingFile"), true, true},
        {true, QStringLiteral("pendingfile"), true, false},
    };
    for (const Case &c : cases) {
        QStringList reloads;
        auto listening = MessageBus::instance().subscribe(
            QStringLiteral("PendingFile"), [&](const QVariant &p) { reloads << p.toString(); });
        GlobalData::UserInfo = LirretClientLoginResultVo{};
        GlobalData::UserInfo->resetPwd = c.resetPwd;

        QCoro::Task<> flow = vm->ShowLoginAsync(c.source);
        ASSERT_TRUE(TestSupport::runUntil([&] { return host.dialogs().size() == 1; }));
        world.dialogs.back()->finish(true);
        if (c.expectPasswordDialog) {
            ASSERT_TRUE(TestSupport::runUntil(
                [&] { return host.dialogs().size() == 1 && openDialog()->title() == u"请修改初始密码"; },
                2000));
            EXPECT_TRUE(reloads.isEmpty()) << "reload comes after the password change";
            world.dialogs.back()->finish(QVariant());
        }
        ASSERT_TRUE(TestSupport::runUntil([&] { return flow.isReady(); }));
        EXPECT_TRUE(vm->IsLogin());
        EXPECT_EQ(reloads, c.expectReload ? QStringList{QStringLiteral("RefreshAfterLogin")}
                                          : QStringList{})
            << c.source.toStdString();
    }
}

TEST_F(MainViewModelTest, MustLoginReopensTheDialogWhileSignedIn)
{
    signIn(QString());
    MessageBus::instance().send(QStringLiteral("MustLogin"), QStringLiteral("MyDevice"));
    EXPECT_EQ(host.dialogs().size(), 1);
    EXPECT_TRUE(vm->IsLogin());
}

TEST_F(MainViewModelTest, ToastsAreTenSecondInformationCardsAndDroppedWithoutAHost)
{
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("已修复"));
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].content, QStringLiteral("已修复"));
    EXPECT_EQ(notices.shown[0].kind, NoticeKind::Information);
    EXPECT_EQ(notices.shown[0].expirationMs, 10000);

    vm->setNotificationManager(nullptr);
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("丢弃"));
    EXPECT_EQ(notices.shown.size(), 1u);
}

TEST_F(MainViewModelTest, WithoutASignInDialogTheFlowEndsAfterTheNetworkCheck)
{
    world.loginDialogExists = false;
    QCoro::Task<> flow = vm->ShowLoginAsync(QString());
    ASSERT_TRUE(TestSupport::runUntil([&] { return flow.isReady(); }));
    EXPECT_FALSE(vm->IsLogin());
    EXPECT_EQ(GlobalData::desktopIp, QStringLiteral("192.168.1.20"));
}

} // namespace
