#include "CapturedLog.h"
#include "FailureHooks.h"
#include "FireAndForget.h"
#include "TestSupport.h"

#include <QCoroTimer>
#include <QTimer>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

QCoro::Task<> failLater()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    throw std::runtime_error("printer gone");
}

QCoro::Task<> succeedLater(bool *done)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    *done = true;
}

TEST(FailureLoggingTest, ATaskNobodyAwaitsLogsItsFailure)
{
    CapturedLog log;
    bool done = false;
    fireAndForget(failLater());
    fireAndForget(succeedLater(&done));
    ASSERT_TRUE(TestSupport::runUntil([&] { return done && log.text().find("printer gone") != std::string::npos; }));
    TestSupport::runUntil([] { return false; }, 30); // time for a second entry that must not come
    const std::string text = log.text();
    EXPECT_NE(text.find("Unobserved task exception"), std::string::npos) << text;
    EXPECT_NE(text.find("printer gone"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unobserved task exception", text.find("Unobserved task exception") + 1),
              std::string::npos)
        << "only the failed task is logged";
}

TEST(FailureLoggingDeathTest, AFailureNobodyCaughtIsLoggedBeforeTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(std::cerr);
            spdlog::set_default_logger(std::make_shared<spdlog::logger>("stderr", sink));
            FailureHooks::install();
            std::thread([] { throw std::logic_error("nobody catches this"); }).join();
        },
        // The failure's text is on the line after the entry's ("." spans no line end on Windows).
        "Unhandled exception\\s+std::logic_error: nobody catches this");
}

} // namespace
