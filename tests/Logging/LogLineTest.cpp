// The application log as the program configures it: folder, line template, levels and the
// failure text that follows an entry.
#include "AppDataFolders.h"
#include "Log.h"
#include "LoggingConfiguration.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <spdlog/spdlog.h>

#include <optional>
#include <regex>
#include <stdexcept>

namespace {

class LogLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_moved.emplace(TestSupport::AppDataFolder::Local, m_home.path());
        LoggingConfiguration::ConfigureLogger();
    }

    void TearDown() override
    {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("none"));
        m_moved.reset();
    }

    QString logPath() const
    {
        return LoggingConfiguration::GetLogDirectory() + "/app-" + QDate::currentDate().toString("yyyyMMdd") + ".log";
    }

    std::string written() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<no file>");
    }

    QTemporaryDir m_home;
    std::optional<TestSupport::MovedAppDataFolder> m_moved;
};

TEST_F(LogLineTest, LivesInTheLocalApplicationDataFolderAndIsMadeAtConfiguration)
{
    EXPECT_EQ(LoggingConfiguration::GetLogDirectory(), m_home.path() + "/CorvaneTamSel/Logs");
    EXPECT_TRUE(QDir(LoggingConfiguration::GetLogDirectory()).exists());
    EXPECT_FALSE(QFile::exists(logPath())); // opened at the first entry only
}

TEST_F(LogLineTest, WritesOneLinePerEntryWithTimeOffsetAndThreeLetterLevel)
{
    spdlog::trace("verbose");
    Log::debug("debug");
    Log::info(QStringLiteral("args write to pipe = "));
    Log::warning("warning");
    Log::error("error");
    spdlog::critical("fatal");

    const std::string text = written();
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d \[([A-Z]{3})\] ([^\r\n]*)\r\n)");
    std::string levels;
    std::string messages;
    std::size_t consumed = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        EXPECT_EQ(static_cast<std::size_t>(it->position()), consumed) << "unexpected text before " << it->str();
        consumed = it->position() + it->length();
        levels += (*it)[1].str() + " ";
        messages += (*it)[2].str() + "|";
    }
    EXPECT_EQ(consumed, text.size()) << text;
    EXPECT_EQ(levels, "DBG INF WRN ERR FTL ");
    EXPECT_EQ(messages, "debug|args write to pipe = |warning|error|fatal|");
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
}

TEST_F(LogLineTest, FollowsAnEntryWithTheFailureTypeMessageAndNestedFailures)
{
    try {
        try {
            throw std::invalid_argument("bad port");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("Connection failed"));
        }
    } catch (...) {
        Log::error("Failed to connect", std::current_exception());
    }
    try {
        throw 42;
    } catch (...) {
        Log::error("Odd failure", std::current_exception());
    }

    const std::string text = written();
    const auto firstLineEnd = text.find("\r\n");
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_TRUE(text.substr(0, firstLineEnd).ends_with("[ERR] Failed to connect")) << text;
    const std::string rest = text.substr(firstLineEnd + 2);
    EXPECT_TRUE(rest.starts_with("std::runtime_error: Connection failed\r\n"
                                 " ---> std::invalid_argument: bad port\r\n"
                                 "   --- End of inner exception stack trace ---\r\n"))
        << rest;
    EXPECT_TRUE(text.ends_with("[ERR] Odd failure\r\nint\r\n")) << text;
}

} // namespace
