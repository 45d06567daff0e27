#include "MessageBus.h"
#include "TestSupport.h"
#include "ViewModels/MenuViewModel.h"
#include "ViewModels/SplashViewModel.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(SplashViewModelTest, StepsStopJustPastOneHundredAndCloseOnceWithTrue)
{
    // Stepped by hand with the extreme fractions: the largest step below 10 and the smallest.
    for (double fraction : {0.9999999, 0.5, 0.0001}) {
        SplashViewModel vm;
        QSignalSpy closed(&vm, &SplashViewModel::RequestClose);
        int ticks = 0;
        while (vm.Step(fraction))
            ++ticks;
        ++ticks;
        EXPECT_GT(vm.Progress(), 100.0);
        EXPECT_LT(vm.Progress(), 110.0);
        EXPECT_GE(ticks, 11) << fraction;
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.at(0).at(0), QVariant(true));
    }
}

TEST(SplashViewModelTest, ExactlyOneHundredKeepsGoing)
{
    SplashViewModel vm;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(vm.Step(0.5));
    EXPECT_DOUBLE_EQ(vm.Progress(), 100.0);
    EXPECT_FALSE(vm.Step(0.0001));
}

TEST(SplashViewModelTest, TimerFinishesByItselfAndCloseSaysFalse)
{
    // The clock starts before the view model's timer does, so that it never measures less.
    QElapsedTimer clock;
    clock.start();
    SplashViewModel vm;
    QSignalSpy closed(&vm, &SplashViewModel::RequestClose);
    ASSERT_TRUE(TestSupport::runUntil([&] { return closed.count() == 1; }));
    // At least 11 steps of 20 ms; Qt's coarse timers may fire each up to 5 % early.
    EXPECT_GE(clock.elapsed(), 11 * SplashViewModel::StepIntervalMs * 95 / 100);
    TestSupport::runUntil([] { return false; }, 100);
    EXPECT_EQ(closed.count(), 1) << "the timer stopped";
    vm.Close();
    ASSERT_EQ(closed.count(), 2);
    EXPECT_EQ(closed.at(1).at(0), QVariant(false));
}

TEST(MenuViewModelTest, FiveEntriesInOrderAndNothingSelected)
{
    MenuViewModel menu;
    struct Entry {
        const char *header, *key, *icon, *status;
    };
    const Entry expected[] = {
        {"打印机", "Printers", "SemiIconPrint", ""},
        {"扫描文件", "Scanner", "SemiIconFolderOpen", "📑"},
        {"待取件", "Files", "SemiIconFile", ""},
        {"设置", "Settings", "SemiIconSetting", ""},
        {"我的", "MyDevices", "SemiIconUser", ""},
    };
    ASSERT_EQ(menu.MenuItems().size(), 5);
    for (int i = 0; i < 5; ++i) {
        const MenuItemViewModel *item = menu.MenuItems().at(i);
        EXPECT_EQ(item->MenuHeader(), QString::fromUtf8(expected[i].header));
        EXPECT_EQ(item->Key(), QString::fromUtf8(expected[i].key));
        EXPECT_EQ(item->MenuIconName(), QString::fromUtf8(expected[i].icon));
        EXPECT_EQ(item->Status(), QString::fromUtf8(expected[i].status));
        EXPECT_FALSE(item->IsSeparator());
        EXPECT_TRUE(item->Children().isEmpty());
    }
    EXPECT_EQ(menu.SelectedMenuItem(), nullptr);
}

TEST(MenuViewModelTest, ActivationSendsTheKeyEveryTime)
{
    MenuViewModel menu;
    QStringList sent;
    auto listening = MessageBus::instance().subscribe(
        QStringLiteral("MenuClick"), [&](const QVariant &key) { sent << key.toString(); });
    menu.MenuItems().at(2)->ActivateCommand()->execute();
    menu.MenuItems().at(2)->ActivateCommand()->execute();
    menu.MenuItems().at(4)->ActivateCommand()->execute();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Files"), QStringLiteral("Files"),
                                 QStringLiteral("MyDevices")}));
}

} // namespace
