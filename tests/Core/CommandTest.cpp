/*
 * Runs a Command with a coroutine handler that waits on a timer and with a plain handler that
 * throws. Captured variables and the failed signal show what happened inside, and runUntil waits
 * until the timer has let the coroutine finish.
 */
#include "Command.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using TestSupport::runUntil;

TEST(Command, AsyncRunCannotStartAgainAndDisablesItselfUntilItEnds)
{
    int runs = 0;
    bool finished = false;
    Command command([&](const QVariant &) -> QCoro::Task<> {
        ++runs;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
        finished = true;
    });
    EXPECT_TRUE(command.canExecute());
    command.execute();
    EXPECT_TRUE(command.isExecuting());
    EXPECT_FALSE(command.canExecute());
    // Ignored, because the first run is still waiting on its timer; runs stays 1.
    command.execute();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(command.canExecute());
}

TEST(Command, ConditionGatesAndFailuresAreReportedNotThrown)
{
    bool allowed = false;
    QString failure;
    Command command([&](const QVariant &) { throw std::runtime_error("boom"); }, [&] { return allowed; });
    QObject::connect(&command, &Command::failed, [&](const QString &m) { failure = m; });
    // The condition is still false, so the handler is not entered and nothing is reported.
    command.execute();
    EXPECT_TRUE(failure.isEmpty());
    allowed = true;
    command.execute();
    EXPECT_EQ(failure, QStringLiteral("boom"));
}
