// File naming and rolling of the application log, in a temporary folder.
#include "Logging/LogFile.h"
#include "Logging/RollingFileSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <spdlog/pattern_formatter.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Noon, local time, of the given day, so that no time zone moves it to another date.
spdlog::log_clock::time_point localNoon(int year, int month, int day)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return spdlog::log_clock::from_time_t(std::mktime(&local));
}

// Another process with the log file open as the application opens it (a second instance
// writing the same day's file): this test binary again, running only the probe below.
class OtherProcessHolding {
public:
    explicit OtherProcessHolding(const fs::path &file)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMSEL_HOLD_LOG_FILE"), QString::fromStdU16String(file.u16string()));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogFileHolderProbe.Run")});
        // A process start under wine on a busy machine can take many seconds.
        const QDeadlineTimer deadline(60000);
        while (!m_held && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            while (m_process.canReadLine())
                m_held = m_held || m_process.readLine().trimmed() == "held";
        }
    }
    ~OtherProcessHolding() { release(); }

    bool held() const { return m_held; }
    void release()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

class RollingFileSinkTest : public ::testing::Test {
protected:
    fs::path folder() const { return fs::path(m_dir.path().toStdString()); }

    std::shared_ptr<RollingFileSink> makeSink(RollingFileSink::Options options = {})
    {
        auto sink = std::make_shared<RollingFileSink>(folder(), options);
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\r\n"));
        return sink;
    }

    static void write(RollingFileSink &sink, spdlog::log_clock::time_point time, std::string_view text)
    {
        sink.log(spdlog::details::log_msg(time, {}, "test", spdlog::level::info, text));
    }

    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string content(const std::string &name) const
    {
        std::ifstream file(folder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    void touch(const std::string &name, std::string_view text = "old\r\n") const
    {
        std::ofstream(folder() / name, std::ios::binary) << text;
    }

    QTemporaryDir m_dir;
};

TEST_F(RollingFileSinkTest, OpensNothingUntilTheFirstEntryThenNamesTheFileAfterTheLocalDate)
{
    auto sink = makeSink();
    EXPECT_TRUE(files().empty());

    write(*sink, localNoon(2026, 3, 7), "first");
    EXPECT_EQ(files(), std::set<std::string>{"app-20260307.log"});
    EXPECT_EQ(content("app-20260307.log"), "first\r\n"); // written through, no buffering

    write(*sink, localNoon(2026, 3, 8), "next day");
    EXPECT_EQ(files(), (std::set<std::string>{"app-20260307.log", "app-20260308.log"}));
    EXPECT_EQ(content("app-20260308.log"), "next day\r\n");
}

TEST_F(RollingFileSinkTest, RollsToNumberedFilesAtTheSizeLimitAndResumesWithTheNewest)
{
    const auto day = localNoon(2026, 3, 7);
    {
        auto sink = makeSink({.fileSizeLimit = 20});
        for (int i = 0; i < 5; ++i)
            write(*sink, day, "0123456789"); // 12 bytes with the line end
    }
    // A file takes entries until it has reached the limit, then the next number goes on.
    EXPECT_EQ(files(), (std::set<std::string>{"app-20260307.log", "app-20260307_001.log", "app-20260307_002.log"}));
    EXPECT_EQ(content("app-20260307.log").size(), 24u);
    EXPECT_EQ(content("app-20260307_001.log").size(), 24u);
    EXPECT_EQ(content("app-20260307_002.log").size(), 12u);

    // A new process appends to the day's newest file rather than to the first one.
    auto sink = makeSink({.fileSizeLimit = 20});
    write(*sink, day, "again");
    EXPECT_EQ(content("app-20260307_002.log"), "0123456789\r\nagain\r\n");
}

TEST_F(RollingFileSinkTest, MovesOnToTheNextNumberWhileAnotherWriterHoldsTheFile)
{
    touch("app-20260307.log");
    touch("app-20260307_001.log");
    OtherProcessHolding other(folder() / "app-20260307_001.log");
    ASSERT_TRUE(other.held());

    auto sink = makeSink();
    write(*sink, localNoon(2026, 3, 7), "second instance");
    EXPECT_EQ(sink->currentPath().filename(), "app-20260307_002.log");
    EXPECT_EQ(content("app-20260307_002.log"), "second instance\r\n");
    EXPECT_EQ(content("app-20260307_001.log"), "old\r\n");
}

TEST_F(RollingFileSinkTest, LosesTheEntryQuietlyWhenNoFileCanBeOpenedAndTriesAgainLater)
{
    touch("app-20260307.log");
    OtherProcessHolding other(folder() / "app-20260307.log");
    ASSERT_TRUE(other.held());

    auto sink = makeSink({.openAttempts = 1});
    write(*sink, localNoon(2026, 3, 7), "lost");
    EXPECT_TRUE(sink->currentPath().empty());
    EXPECT_EQ(files(), std::set<std::string>{"app-20260307.log"});

    other.release();
    write(*sink, localNoon(2026, 3, 7), "kept");
    EXPECT_EQ(content("app-20260307.log"), "old\r\nkept\r\n");
}

TEST_F(RollingFileSinkTest, KeepsTheNewestSevenFilesOfThePatternOnly)
{
    for (int day = 1; day <= 7; ++day)
        touch("app-202603" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".log");
    touch("app-20260301_001.log");
    // Other writers' logs in the same folder, and names that only look alike.
    for (const char *other : {"dmtp-20260301.log", "app-.log", "app-2026030.log", "app-20260301_01.log", "app-20260301.txt"})
        touch(other);

    auto sink = makeSink();
    write(*sink, localNoon(2026, 3, 8), "today");

    const std::set<std::string> expected{
        "app-20260303.log", "app-20260304.log", "app-20260305.log", "app-20260306.log",
        "app-20260307.log", "app-20260308.log", "app-20260302.log",
        "dmtp-20260301.log", "app-.log", "app-2026030.log", "app-20260301_01.log", "app-20260301.txt"};
    EXPECT_EQ(files(), expected);
}

TEST(LogFileNamesTest, ParsesOnlyTheApplicationPattern)
{
    EXPECT_EQ(LogFileNames::parse("app-20260307.log"), (LogFileNames::Name{"20260307", 0}));
    EXPECT_EQ(LogFileNames::parse("app-20260307_012.log"), (LogFileNames::Name{"20260307", 12}));
    EXPECT_EQ(LogFileNames::parse("app-20260307_1000.log"), (LogFileNames::Name{"20260307", 1000}));
    for (const char *name : {"app-20260307_000.log", "app-20260307_0012.log", "app-20260307-001.log",
                             "App-20260307.log", "app-2026030a.log", "app-20260307_abc.log", "xapp-20260307.log"})
        EXPECT_FALSE(LogFileNames::parse(name)) << name;
    EXPECT_EQ(LogFileNames::format({"20260307", 3}), "app-20260307_003.log");
}

} // namespace

// Runs in the child process of OtherProcessHolding only: holds the file until its input ends.
TEST(LogFileHolderProbe, Run)
{
    const QString path = qEnvironmentVariable("TAMSEL_HOLD_LOG_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "started by the rolling tests";
    const auto file = LogFile::openExclusive(fs::path(path.toStdU16String()));
    ASSERT_NE(file, nullptr);
    std::cout << "held" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
}
