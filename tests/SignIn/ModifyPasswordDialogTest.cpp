#include "ApiTestSupport.h"

#include "Dialogs/ModifyPasswordDialogViewModel.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ModifyPasswordDialog, ConfirmNeedsMoreThanEightCharactersAndANewPassword)
{
    ModifyPasswordDialogViewModel vm;
    EXPECT_FALSE(vm.OK()->canExecute());
    vm.setNewPassword(QStringLiteral("n"));
    vm.setOldPassword(QStringLiteral("12345678"));
    EXPECT_FALSE(vm.OK()->canExecute());
    vm.setOldPassword(QStringLiteral("123456789"));
    EXPECT_TRUE(vm.OK()->canExecute());
    vm.setNewPassword(QString());
    EXPECT_FALSE(vm.OK()->canExecute());
}

TEST(ModifyPasswordDialog, ClosesWithTrueASecondLaterAndSendsNothing)
{
    ApiTest::FakePrintService::instance().setScenario(nlohmann::json::object());
    ModifyPasswordDialogViewModel vm;
    QSignalSpy closes(&vm, &ModifyPasswordDialogViewModel::RequestClose);
    vm.setOldPassword(QStringLiteral("same-password"));
    vm.setNewPassword(QStringLiteral("same-password"));
    QElapsedTimer clock;
    clock.start();
    vm.OK()->execute();
    EXPECT_TRUE(vm.IsLoading());
    EXPECT_FALSE(vm.OK()->canExecute());
    ASSERT_TRUE(TestSupport::runUntil([&] { return closes.size() == 1; }));
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_EQ(closes.at(0).at(0), QVariant(true));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !vm.IsLoading(); }));
    EXPECT_TRUE(vm.OK()->canExecute());
    EXPECT_TRUE(ApiTest::FakePrintService::instance().requests().empty());
}

} // namespace
