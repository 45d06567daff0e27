#include "Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The tick count keeps the names of separate tests and runs apart, so a lock held elsewhere does
// not change the expected answers.
std::string uniqueLockName()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "Global\\TamSel.PlatformTest." + std::to_string(now);
}

// Runs the probe next to this test program and returns its exit code.
int probeLock(const std::string &name)
{
    const auto self = Platform::currentExecutablePath();
    if (!self)
        return -1;
    // The probe must lie in the same folder as this test program; the working directory plays no
    // part.
    fs::path probe = fs::path(*self).parent_path() / "platform_lock_probe";
#ifdef _WIN32
    probe += ".exe";
    // cmd strips the first and last quote of such a line, so an extra outer pair is given up to
    // keep the quotes around the path and the name.
    const std::string command = "\"\"" + probe.string() + "\" \"" + name + "\"\"";
    return std::system(command.c_str());
#else
    // Single quotes make the shell pass the backslash after "Global" and spaces in the path on
    // unchanged.
    const std::string command = "'" + probe.string() + "' '" + name + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code, so the code has to be taken out of it. A
    // shell ended by a signal gives -1, which matches neither 10 nor 20.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

TEST(SingleInstanceLockTest, AdmitsOneHolderAcrossProcessesUntilItEnds)
{
    const std::string name = uniqueLockName();
    EXPECT_EQ(probeLock(name), 10); // nobody holds it: the probe is first, and its end frees it
    {
        auto lock = Platform::acquireSingleInstanceLock(name);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->isFirstInstance());
        EXPECT_EQ(probeLock(name), 20);

        // Released but still open, the lock stays reserved until its holder ends.
        lock->release();
        EXPECT_EQ(probeLock(name), 20);
    }
    // The lock object was destroyed at the end of the scope above, which frees the name, so the
    // probe is first again.
    EXPECT_EQ(probeLock(name), 10);
}

TEST(SingleInstanceLockTest, ASecondOpenerInTheSameProcessIsNotFirst)
{
    const std::string name = uniqueLockName();
    auto first = Platform::acquireSingleInstanceLock(name);
    auto second = Platform::acquireSingleInstanceLock(name);
    // The second opener still gets a lock object; being late shows only in isFirstInstance(), not
    // as a null result.
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isFirstInstance());
    EXPECT_FALSE(second->isFirstInstance());
}

TEST(KnownFolderTest, EveryFolderIsAnAbsolutePath)
{
    for (auto folder : {Platform::KnownFolder::RoamingAppData, Platform::KnownFolder::LocalAppData,
                        Platform::KnownFolder::Documents, Platform::KnownFolder::Desktop}) {
        const std::string path = Platform::knownFolderPath(folder);
        EXPECT_FALSE(path.empty());
        EXPECT_TRUE(fs::path(path).is_absolute()) << path;
    }
}

#ifndef _WIN32

// An empty value removes the variable. This pairs with environment(), which returns "" for an
// unset one, so saving and restoring leaves an unset variable unset.
void setEnvironment(const char *name, const std::string &value)
{
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    // Building a std::string from a null pointer is undefined, so an unset variable is turned into
    // "" here.
    return value ? value : "";
}

// The folders .NET uses for the same names on Linux: the XDG base and user folders.
class XdgFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old values must be read before the lines below overwrite them.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.emplace_back(name, environment(name));
        // The process id keeps test programs running at the same time out of each other's folder.
        m_home = fs::temp_directory_path() / ("tamsel-platform-" + std::to_string(::getpid()));
        fs::create_directories(m_home);
        setEnvironment("HOME", m_home.string());
        setEnvironment("XDG_CONFIG_HOME", "");
        setEnvironment("XDG_DATA_HOME", "");
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so without this step later tests would
        // look for their folders below a deleted home.
        for (const auto &[name, value] : m_saved)
            setEnvironment(name.c_str(), value);
        fs::remove_all(m_home);
    }

    std::string home() const { return m_home.string(); }

    fs::path m_home;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// With both XDG variables unset and no user-dirs.dirs in the new home, all four answers must come
// from the defaults below HOME.
TEST_F(XdgFolderTest, FallsBackToTheHomeFolder)
{
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::RoamingAppData), home() + "/.config");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::LocalAppData), home() + "/.local/share");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::Documents), home() + "/Documents");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::Desktop), home() + "/Desktop");
}

TEST_F(XdgFolderTest, FollowsTheXdgVariablesAndUserDirs)
{
    setEnvironment("XDG_CONFIG_HOME", home() + "/cfg");
    setEnvironment("XDG_DATA_HOME", "/var/data");
    fs::create_directories(m_home / "cfg");
    std::ofstream(m_home / "cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::RoamingAppData), home() + "/cfg");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::LocalAppData), "/var/data");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::Desktop), home() + "/桌面");
    EXPECT_EQ(Platform::knownFolderPath(Platform::KnownFolder::Documents), "/srv/docs");
}

// The elevated start through a stand-in for pkexec found first on PATH: it records the words
// it was given, one a line, and then runs them as pkexec would, without a shell.
class ElevatedStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("tamsel-elevated-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "pkexec") << "#!/bin/sh\n"
                                              "printf '%s\\n' \"$@\" > \"" << (m_folder / "words.txt").string() << "\"\n"
                                              "exec \"$@\"\n";
        fs::permissions(m_folder / "pkexec", fs::perms::owner_all);
        m_path = environment("PATH");
        setEnvironment("PATH", m_folder.string() + ":" + m_path);
    }
    void TearDown() override
    {
        setEnvironment("PATH", m_path);
        fs::remove_all(m_folder);
    }

    std::string words() const
    {
        std::ifstream file(m_folder / "words.txt");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path m_folder;
    std::string m_path;
};

TEST_F(ElevatedStartTest, TheWordsReachTheProgramAsAnArgumentListAndItsExitCodeComesBack)
{
    const fs::path marker = m_folder / "marker";
    const std::string injected = "x; touch " + marker.string() + "; $(touch " + marker.string() + ")";
    const Platform::ElevatedStart start = Platform::startElevated("sh", "-c \"exit 3\" \"" + injected + "\"");
    ASSERT_EQ(start.result, Platform::ElevatedStartResult::Started);
    ASSERT_TRUE(start.process);
    EXPECT_EQ(start.process->waitForExit(std::chrono::seconds(20)), 3);
    EXPECT_EQ(start.process->waitForExit(std::chrono::seconds(20)), 3); // told again, not waited again
    EXPECT_EQ(words(), "sh\n-c\nexit 3\n" + injected + "\n");
    EXPECT_FALSE(fs::exists(marker)); // no shell read the text

    const Platform::ElevatedStart ok = Platform::startElevated("true", "");
    ASSERT_TRUE(ok.process);
    EXPECT_EQ(ok.process->waitForExit(std::chrono::seconds(20)), 0);
}

// The desktop's opener, a stand-in found first on PATH, receives the target as one argument.
TEST_F(ElevatedStartTest, TheShellOpenHandsTheTargetOverAsOneArgument)
{
    std::ofstream(m_folder / "xdg-open") << "#!/bin/sh\n"
                                            "printf '%s\\n' \"$@\" > \"" << (m_folder / "opened.tmp").string() << "\"\n"
                                            "mv \"" << (m_folder / "opened.tmp").string() << "\" \"" << (m_folder / "opened.txt").string() << "\"\n";
    fs::permissions(m_folder / "xdg-open", fs::perms::owner_all);
    const fs::path marker = m_folder / "marker";
    const std::string target = "smb://10.0.0.5/; touch " + marker.string();
    EXPECT_EQ(Platform::openInShell(target), std::nullopt);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(m_folder / "opened.txt") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream file(m_folder / "opened.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), target + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ElevatedStartTest, ACommandStillRunningAfterTheTimeOutIsToldSo)
{
    // Long past the time-out, short enough not to hold the test run up once it has ended.
    const Platform::ElevatedStart start = Platform::startElevated("sleep", "3");
    ASSERT_TRUE(start.process);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(start.process->waitForExit(std::chrono::milliseconds(200)), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
}

TEST_F(ElevatedStartTest, NoElevatorIsAFailureWithTheSystemsReason)
{
    setEnvironment("PATH", (m_folder / "empty").string());
    const Platform::ElevatedStart start = Platform::startElevated("true", "");
    EXPECT_EQ(start.result, Platform::ElevatedStartResult::Failed);
    EXPECT_FALSE(start.process);
    EXPECT_EQ(start.error.code, ENOENT);
    EXPECT_FALSE(start.error.message.empty());

    const auto opened = Platform::openInShell("/tmp");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->code, ENOENT);
}

// Sockets and locks of this user go where no other user can put anything first.
class PrivateRuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR"})
            m_saved.emplace_back(name, environment(name));
        m_scratch = fs::temp_directory_path() / ("tamsel-runtime-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch / "tmp");
        setEnvironment("TMPDIR", (m_scratch / "tmp").string());
    }
    void TearDown() override
    {
        for (const auto &[name, value] : m_saved)
            setEnvironment(name.c_str(), value);
        fs::remove_all(m_scratch);
    }

    fs::path folder(const std::string &name, fs::perms perms) const
    {
        const fs::path path = m_scratch / name;
        fs::create_directories(path);
        fs::permissions(path, perms);
        return path;
    }
    std::string fallback() const { return (m_scratch / "tmp" / ("CorvaneTamSel-" + std::to_string(::geteuid()))).string(); }

    fs::path m_scratch;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(PrivateRuntimeFolderTest, UsesTheRuntimeFolderOnlyWhenItIsThisUsersAlone)
{
    const fs::path own = folder("run", fs::perms::owner_all);
    setEnvironment("XDG_RUNTIME_DIR", own.string());
    EXPECT_EQ(Platform::privateRuntimeFolder(), own.string());
    EXPECT_EQ(Platform::localServerName("CorvaneTamSel_Instance_Pipe"), own.string() + "/CorvaneTamSel_Instance_Pipe");

    for (const std::string &unfit : {folder("open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                                        | fs::perms::others_read | fs::perms::others_exec)
                                         .string(),
                                     std::string("relative/run"), std::string()}) {
        setEnvironment("XDG_RUNTIME_DIR", unfit);
        EXPECT_EQ(Platform::privateRuntimeFolder(), fallback()) << unfit;
        EXPECT_EQ(fs::status(fallback()).permissions() & fs::perms::all, fs::perms::owner_all) << unfit;
    }
}

TEST_F(PrivateRuntimeFolderTest, ClosesItsOwnFolderAndRefusesOneItDoesNotOwn)
{
    setEnvironment("XDG_RUNTIME_DIR", "");
    fs::create_directories(fallback());
    fs::permissions(fallback(), fs::perms::all);
    EXPECT_EQ(Platform::privateRuntimeFolder(), fallback());
    EXPECT_EQ(fs::status(fallback()).permissions() & fs::perms::all, fs::perms::owner_all);

    // A link in its place (made by someone else, pointing anywhere) is no folder of ours.
    fs::remove(fallback());
    fs::create_directory_symlink(folder("elsewhere", fs::perms::owner_all), fallback());
    EXPECT_EQ(Platform::privateRuntimeFolder(), "");
    EXPECT_EQ(Platform::localServerName("CorvaneTamSel_Instance_Pipe"), "");
    EXPECT_EQ(Platform::acquireSingleInstanceLock(uniqueLockName()), nullptr);
    fs::remove(fallback());

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folder and lock need root to be made";
    fs::create_directories(fallback());
    fs::permissions(fallback(), fs::perms::owner_all);
    ASSERT_EQ(::chown(fallback().c_str(), 65534, 65534), 0);
    EXPECT_EQ(Platform::privateRuntimeFolder(), "");
    EXPECT_EQ(Platform::acquireSingleInstanceLock(uniqueLockName()), nullptr);
    fs::remove(fallback());

    // In a folder of ours, a lock file of someone else's is refused too.
    const std::string name = uniqueLockName();
    ASSERT_NE(Platform::acquireSingleInstanceLock(name), nullptr);
    std::string lockFile = name;
    for (char &c : lockFile)
        c = c == '\\' ? '_' : c;
    ASSERT_EQ(::chown((fallback() + "/" + lockFile + ".lock").c_str(), 65534, 65534), 0);
    EXPECT_EQ(Platform::acquireSingleInstanceLock(name), nullptr);
}

#endif

// The words a program receives for a Windows argument text.
TEST(CommandLineWordsTest, SplitsAsWindowsDoes)
{
    const struct {
        const char *text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  stop   LanmanWorkstation ", {"stop", "LanmanWorkstation"}},
        {"add \"HKLM\\SOFTWARE\\Windows NT\\RPC\" /v RpcOverTcp /d 0 /f",
         {"add", "HKLM\\SOFTWARE\\Windows NT\\RPC", "/v", "RpcOverTcp", "/d", "0", "/f"}},
        {"/add:10.0.0.5 /user:Guest /pass:\"\"", {"/add:10.0.0.5", "/user:Guest", "/pass:"}},
        {"a\\\\\"b c\" d", {"a\\b c", "d"}},
        {"a\\\"b", {"a\"b"}},
        {"\"\" x", {"", "x"}},
        {"a;b|c $(d)", {"a;b|c", "$(d)"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Platform::commandLineWords(c.text), c.words) << c.text;
}

TEST(SystemInfoTest, NamesTheComputerTheSystemAndThisProgram)
{
    EXPECT_FALSE(Platform::computerName().empty());
#ifdef _WIN32
    // rfind with start position 0 can only match at the beginning, so this is a "starts with"
    // check.
    EXPECT_EQ(Platform::osVersionText().rfind("Microsoft Windows NT ", 0), 0u) << Platform::osVersionText();
#else
    EXPECT_EQ(Platform::osVersionText().rfind("Unix ", 0), 0u) << Platform::osVersionText();
    // "Unix " alone has 5 characters, so a version must follow it.
    EXPECT_GT(Platform::osVersionText().size(), 5u);
#endif
    const auto self = Platform::currentExecutablePath();
    ASSERT_TRUE(self);
    // stem() drops ".exe", so the same name fits every system.
    EXPECT_EQ(fs::path(*self).stem().string(), "platform_tests");
}

} // namespace
