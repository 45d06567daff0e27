#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every way this build can run a program of the build machine.
std::set<TestProcess::Route> routes() { return {TestProcess::defaultRoute(), TestProcess::Route::Bridge}; }

const char *nameOf(TestProcess::Route route) { return route == TestProcess::Route::Bridge ? "bridge" : "pipes"; }

} // namespace

TEST(TestProcess, CarriesInputOutputErrorsAndTheExitCode)
{
    for (const TestProcess::Route route : routes()) {
        TestProcess process(route);
        ASSERT_TRUE(process.start(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("read a; echo \"got $a\"; cat; echo oops >&2; exit 3")}))
            << nameOf(route) << ": " << process.errorString().toStdString();
        process.write("first line\n");
        process.write(QByteArray("rest \0 of it", 12));
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished()) << nameOf(route);
        EXPECT_FALSE(process.running()) << nameOf(route);
        EXPECT_FALSE(process.crashed()) << nameOf(route);
        EXPECT_EQ(process.exitCode(), 3) << nameOf(route);
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray("got first line\nrest \0 of it", 27)) << nameOf(route);
        EXPECT_EQ(process.readAllStandardError(), "oops\n") << nameOf(route);
    }
}

TEST(TestProcess, OutputReachesTheHandlerWhileTheProgramRuns)
{
    for (const TestProcess::Route route : routes()) {
        TestProcess process(route);
        QByteArray seen;
        process.setOutputHandler([&](const QByteArray &bytes) { seen += bytes; });
        ASSERT_TRUE(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo ready; read a; echo \"$a\"")}))
            << nameOf(route);
        // The second line is only written once the first has been answered.
        ASSERT_TRUE(TestSupport::runUntil([&] { return seen == "ready\n"; })) << nameOf(route) << ": " << seen.toStdString();
        EXPECT_TRUE(process.running()) << nameOf(route);
        process.write("answer\n");
        ASSERT_TRUE(process.waitForFinished()) << nameOf(route);
        EXPECT_EQ(seen, "ready\nanswer\n") << nameOf(route);
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray()) << nameOf(route);
    }
}

TEST(TestProcess, KillEndsTheProgram)
{
    for (const TestProcess::Route route : routes()) {
        TestProcess process(route);
        ASSERT_TRUE(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo up; exec sleep 600")}))
            << nameOf(route);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !process.readAllStandardOutput().isEmpty(); })) << nameOf(route);
        process.kill();
        ASSERT_TRUE(process.waitForFinished()) << nameOf(route);
        EXPECT_TRUE(process.crashed()) << nameOf(route);
    }
}

TEST(TestProcess, AProgramThatIsNotThereDoesNotRun)
{
    for (const TestProcess::Route route : routes()) {
        TestProcess process(route);
        const bool started = process.start(QStringLiteral("/nonexistent/program"), {});
        // Through the bridge the start is reported by the program's end instead.
        EXPECT_TRUE(!started || (process.waitForFinished() && process.crashed())) << nameOf(route);
        EXPECT_FALSE(process.running()) << nameOf(route);
        EXPECT_FALSE(process.errorString().isEmpty()) << nameOf(route);
    }
}
