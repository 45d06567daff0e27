#include "LogCapture.h"
#include "TempRoaming.h"

#include "Services/ConfigStoreService.h"
#include "Services/LocalConfigJson.h"
#include "Services/SimpleCrypto.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

class ConfigStore : public testing::Test {
protected:
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(ConfigStoreService::ConfigDir());
        QFile file(ConfigStoreService::ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readFile()
    {
        QFile file(ConfigStoreService::ConfigFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<LocalConfig> load() { return QCoro::waitFor(ConfigStoreService::LoadConfigAsync()); }

    TempRoaming roaming;
};

TEST_F(ConfigStore, LivesInTheRoamingFolder)
{
    EXPECT_EQ(ConfigStoreService::ConfigFile(), QDir::toNativeSeparators(roaming.path() + "/CorvaneTamSel/settings.json"));
}

TEST_F(ConfigStore, MissingBlankNullAndBrokenFilesLoadAsAbsent)
{
    LogCapture log;
    EXPECT_EQ(load(), std::nullopt);
    for (const QByteArray &content : {QByteArray(""), QByteArray(" \r\n\t "), QByteArray("null"),
                                     QByteArray("{\"Pwd\":"), QByteArray("\xFF\xFE\x00garbage", 10)}) {
        writeFile(content);
        EXPECT_EQ(load(), std::nullopt) << content.toStdString();
    }
    // Every call names the file it reads, and nothing else is said about a broken one.
    const std::string expected = "info|read from " + ConfigStoreService::ConfigFile().toStdString() + "\n";
    std::string repeated;
    for (int i = 0; i < 6; ++i)
        repeated += expected;
    EXPECT_EQ(log.text(), repeated);
}

TEST_F(ConfigStore, FirstSaveWritesNameProtectedPasswordAndFlagOff)
{
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800138000"), QStringLiteral("secret")));
    const auto config = load();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->LastUserName, QStringLiteral("13800138000"));
    ASSERT_TRUE(config->Pwd);
    EXPECT_EQ(SimpleCrypto::Decrypt(*config->Pwd), QStringLiteral("secret"));
    EXPECT_FALSE(config->AutoStart);
    EXPECT_FALSE(readFile().contains("secret"));
    EXPECT_EQ(readFile(), LocalConfigJson::serialize(*config));
}

TEST_F(ConfigStore, EmptyPasswordIsStoredProtected)
{
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800138000"), QString()));
    const auto config = load();
    ASSERT_TRUE(config && config->Pwd);
    EXPECT_EQ(config->Pwd->size(), 44);
    EXPECT_EQ(SimpleCrypto::Decrypt(*config->Pwd), QString());
}

TEST_F(ConfigStore, EachSaveKeepsTheOtherMembers)
{
    QCoro::waitFor(ConfigStoreService::SaveAutoStart(true));
    EXPECT_EQ(readFile(), LocalConfigJson::serialize({std::nullopt, std::nullopt, true}));
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800138000"), QStringLiteral("pw")));
    EXPECT_TRUE(load()->AutoStart);
    const auto beforeFlag = load();
    QCoro::waitFor(ConfigStoreService::SaveAutoStart(false));
    const auto after = load();
    EXPECT_EQ(after->LastUserName, beforeFlag->LastUserName);
    EXPECT_EQ(after->Pwd, beforeFlag->Pwd);
    EXPECT_FALSE(after->AutoStart);
}

TEST_F(ConfigStore, NullOrBlankFileStartsANewRecord)
{
    writeFile("  null  ");
    QCoro::waitFor(ConfigStoreService::SaveAutoStart(true));
    EXPECT_EQ(readFile(), LocalConfigJson::serialize({std::nullopt, std::nullopt, true}));
}

TEST_F(ConfigStore, SavesLeaveABrokenFileAloneAndSaySo)
{
    const QByteArray broken = "{\"LastUserName\": \"x\",}";
    writeFile(broken);
    LogCapture log;
    QCoro::waitFor(ConfigStoreService::SaveAutoStart(true));
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800138000"), QStringLiteral("topsecret")));
    EXPECT_EQ(readFile(), broken);
    EXPECT_TRUE(log.contains("info|SaveAutoStart " + ConfigStoreService::ConfigDir().toStdString() + "\n"));
    EXPECT_TRUE(log.contains("error|Failed to save localConfig auto-start=True\r\n"));
    EXPECT_TRUE(log.contains("error|Failed to save localConfig userName=13800138000\r\n"));
    EXPECT_FALSE(log.contains("topsecret"));
}

TEST_F(ConfigStore, PlusSignSurvivesTheRoundTrip)
{
    writeFile(LocalConfigJson::serialize({QStringLiteral("a"), QStringLiteral("x+y/z=="), false}));
    EXPECT_TRUE(readFile().contains("x\\u002By/z=="));
    EXPECT_EQ(load()->Pwd, QStringLiteral("x+y/z=="));
}

TEST_F(ConfigStore, LargeFileIsReadWithoutTrouble)
{
    QByteArray big = "{\"LastUserName\":\"13800138000\",\"Filler\":\"";
    big += QByteArray(50 * 1024 * 1024, 'a');
    big += "\"}";
    writeFile(big);
    EXPECT_EQ(load()->LastUserName, QStringLiteral("13800138000"));
}

TEST_F(ConfigStore, UnmakeableFolderFailsTheSave)
{
    // A file where the folder should be.
    QFile blocker(roaming.path() + "/CorvaneTamSel");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool failed = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await ConfigStoreService::SaveAutoStart(true);
        } catch (const std::exception &) {
            failed = true;
        }
    }());
    EXPECT_TRUE(failed);
}

// The file is replaced as a whole: a write that fails half-way leaves the old file as it was
// and no stray temporary file next to it.
TEST_F(ConfigStore, FailedWriteKeepsTheOldFile)
{
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QStringLiteral("13800138000"), QStringLiteral("pw")));
    const QByteArray before = readFile();

#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process limit on a file's size to make a write fail half-way";
#else
    LogCapture log;
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    tiny.rlim_cur = 64; // no file may grow beyond 64 bytes now
    setrlimit(RLIMIT_FSIZE, &tiny);
    QCoro::waitFor(ConfigStoreService::SaveUserNameAsync(QString(200, QChar('9')), QStringLiteral("pw")));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(log.contains("Failed to save localConfig userName="));
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(QDir(ConfigStoreService::ConfigDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.json")});
#endif
}

} // namespace
