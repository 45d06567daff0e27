#include "CommandLine.h"
#include "Platform.h"
#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Platform::Win32::toUtf8;
using Platform::Win32::toWide;

std::string uniqueSuffix()
{
    return std::to_string(::GetCurrentProcessId()) + "." +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::wstring environment(const wchar_t *name)
{
    wchar_t value[32767] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 32767);
    // The call returns 0 for a missing variable and the needed size when the buffer is too small.
    // Both cases end as an empty string, so callers cannot tell a missing variable from an empty
    // one.
    return std::wstring(value, length < 32767 ? length : 0);
}

// Starts a command line directly (no shell, no window), waits for it and returns its exit code.
DWORD runAndWait(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, which is why the function takes
    // its own copy and passes data() instead of a constant string.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
        return static_cast<DWORD>(-1);
    ::WaitForSingleObject(process.hProcess, 30000);
    // A process still running after the 30 seconds reports STILL_ACTIVE (259), so a hang does not
    // pass for the exit codes 0 or 1 that the tests expect.
    DWORD code = static_cast<DWORD>(-1);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// What another thread (which owns nothing) gets when it tries to take the named mutex at once.
DWORD tryTakeFromAnotherThread(const std::wstring &name)
{
    DWORD result = WAIT_FAILED;
    // A mutex belongs to a thread, and its owner can take it again without waiting. Asking from
    // the test's own thread would therefore succeed even while the lock is held. join() ends the
    // thread before the captured references go out of scope.
    std::thread([&] {
        // MUTEX_MODIFY_STATE is needed for the release below. When the name cannot be opened, the
        // result stays WAIT_FAILED, which none of the checks accept.
        HANDLE mutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
        if (!mutex)
            return;
        result = ::WaitForSingleObject(mutex, 0);
        // An abandoned mutex also passes to the waiter, so it has to be released just like a
        // normally taken one.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }).join();
    return result;
}

TEST(Win32SingleInstanceLockTest, OwnsTheNamedMutexUntilReleasedAndFreesTheNameWhenItDies)
{
    const std::string name = "Global\\TamSel.Win32PlatformTest." + uniqueSuffix();
    auto lock = Platform::acquireSingleInstanceLock(name);
    ASSERT_TRUE(lock);
    ASSERT_TRUE(lock->isFirstInstance());

    EXPECT_EQ(tryTakeFromAnotherThread(toWide(name)), static_cast<DWORD>(WAIT_TIMEOUT));
    // release() gives up ownership but keeps the handle open, so the name still exists and another
    // thread can now take the mutex.
    lock->release();
    EXPECT_EQ(tryTakeFromAnotherThread(toWide(name)), static_cast<DWORD>(WAIT_OBJECT_0));

    // Destroying the lock closes the last handle. The system then removes the mutex, and opening
    // the name fails as not found, which differs from a mutex that is merely free.
    lock.reset();
    EXPECT_EQ(::OpenMutexW(SYNCHRONIZE, FALSE, toWide(name).c_str()), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// An instance started by another user made the mutex; its default security lets this user
// wait on it but not own it, and that must still count as "another instance runs".
TEST(Win32SingleInstanceLockTest, AMutexThatDeniesFullAccessStillMeansAnotherInstance)
{
    const std::string name = "Global\\TamSel.Win32PlatformTest." + uniqueSuffix();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list has one entry, which lets everyone wait on the mutex; rights it does not name are
    // refused.
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1,
                                                                       &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    // The creator's own handle has full access whatever the list says, so the test can hold the
    // mutex and close it later.
    HANDLE other = ::CreateMutexW(&attributes, TRUE, toWide(name).c_str());
    ::LocalFree(descriptor);
    ASSERT_NE(other, nullptr);

    // CreateMutexW on an existing name asks for full access, so it must fail here with
    // ERROR_ACCESS_DENIED. If it succeeds, the access list has no effect and the case under test
    // cannot be set up.
    HANDLE probe = ::CreateMutexW(nullptr, TRUE, toWide(name).c_str());
    const bool accessEnforced = probe == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED;
    if (probe)
        ::CloseHandle(probe);
    if (!accessEnforced) {
        ::CloseHandle(other);
        GTEST_SKIP() << "this system does not enforce the mutex's access list";
    }

    auto lock = Platform::acquireSingleInstanceLock(name);
    // Refused access must still give a lock object, one that reports another instance. A null
    // result would look like a failure to make the lock.
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->isFirstInstance());
    ::CloseHandle(other);
}

TEST(Win32KnownFolderTest, FoldersAreTheUsersOwnAndExist)
{
    const std::string profile = toUtf8(environment(L"USERPROFILE"));
    ASSERT_FALSE(profile.empty());
    const struct {
        Platform::KnownFolder folder;
        const char *tail;
    } cases[] = {
        {Platform::KnownFolder::RoamingAppData, "\\AppData\\Roaming"},
        {Platform::KnownFolder::LocalAppData, "\\AppData\\Local"},
        {Platform::KnownFolder::Documents, "\\Documents"},
        {Platform::KnownFolder::Desktop, "\\Desktop"},
    };
    for (const auto &c : cases) {
        const std::string path = Platform::knownFolderPath(c.folder);
        // This holds for an account whose folders are at their default places below the profile,
        // not moved elsewhere.
        EXPECT_EQ(path, profile + c.tail);
        // The path is UTF-8, while fs::path reads a narrow string on Windows in the active code
        // page. Without toWide a profile name with other characters would be misread.
        EXPECT_TRUE(fs::is_directory(fs::path(toWide(path)))) << path;
    }
}

TEST(Win32SystemInfoTest, ComputerNameIsTheNetBiosName)
{
    const std::string name = Platform::computerName();
    ASSERT_FALSE(name.empty());
    // A NetBIOS name has at most 15 characters, so a longer DNS host name would fail here.
    EXPECT_LE(name.size(), static_cast<std::size_t>(MAX_COMPUTERNAME_LENGTH));
    const std::wstring environmentName = environment(L"COMPUTERNAME");
    if (!environmentName.empty()) {
        EXPECT_EQ(name, toUtf8(environmentName));
    }
}

TEST(Win32SystemInfoTest, VersionTextHasTheFourPartForm)
{
    const std::string text = Platform::osVersionText();
    // regex_match has to cover the whole text. Only the build number may vary: "Microsoft Windows
    // NT 10.0.19045.0" matches, and the same text without the last ".0" does not.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(Microsoft Windows NT 10\.0\.[0-9]+\.0)"))) << text;
}

TEST(Win32SystemInfoTest, ExecutablePathSurvivesChineseFoldersWithSpaces)
{
    const auto self = Platform::currentExecutablePath();
    ASSERT_TRUE(self);
    const fs::path here = fs::path(toWide(*self)).parent_path();
    const fs::path folder = here / toWide("岚锐 打印 " + uniqueSuffix());
    const fs::path copy = folder / L"客户端 探针.exe";
    // The output file's own name is plain ASCII because the probe takes it as a narrow argument,
    // where Chinese characters can get lost. The difficult characters are left to the path under
    // test.
    const fs::path output = here / toWide("path-probe-" + uniqueSuffix() + ".txt");
    fs::create_directories(folder);
    fs::copy_file(here / L"platform_path_probe.exe", copy);

    EXPECT_EQ(runAndWait(L"\"" + copy.wstring() + L"\" \"" + output.wstring() + L"\""), 0u);
    std::ifstream file(output, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Windows does not delete a file that this stream still holds open, so it is closed before the
    // cleanup.
    file.close();
    EXPECT_EQ(toWide(written), copy.wstring());

    fs::remove_all(folder);
    fs::remove(output);
}

// One argument as the C runtime and CommandLineToArgvW split it again: quoted, with each quote
// and the backslashes before a quote (or the closing one) escaped.
std::wstring quoted(const std::wstring &argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The restart arguments are handed on as UTF-8: text outside the ANSI code page must survive.
TEST(Win32CommandLineTest, ArgumentsOutsideTheAnsiCodePageRoundTripThroughARealStart)
{
    const auto self = Platform::currentExecutablePath();
    ASSERT_TRUE(self);
    const fs::path here = fs::path(toWide(*self)).parent_path();
    const fs::path output = here / toWide("arguments-probe-" + uniqueSuffix() + ".txt");
    const std::vector<std::string> arguments = {
        "tamsel://login?code=码&state=岚锐",
        "C:\\打印 文件\\",
        "say \"你好\" ä",
        "",
    };
    std::wstring commandLine = quoted((here / L"platform_arguments_probe.exe").wstring()) + L" " + quoted(output.wstring());
    for (const auto &argument : arguments)
        commandLine += L" " + quoted(toWide(argument));

    ASSERT_EQ(runAndWait(commandLine), 0u);
    std::ifstream file(output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    fs::remove(output);
    std::vector<std::string> received;
    for (std::size_t start = 0, end; (end = written.find('\0', start)) != std::string::npos; start = end + 1)
        received.push_back(written.substr(start, end - start));
    EXPECT_EQ(received, arguments);
}

// Gives each test its own key below HKEY_CURRENT_USER, since a new fixture object, and with it a
// new suffix, is made for every test. TearDown also runs after a failed ASSERT, so the key is
// removed then too.
class Win32RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

    // A missing value, a value of another type and one too long for the buffer all read as an
    // empty string. The polling below relies on this to mean "not written yet".
    std::wstring readValue(const std::wstring &name) const
    {
        wchar_t data[1024] = {};
        // The size is counted in bytes, not characters: 1024 wide characters make 2048.
        DWORD size = sizeof(data);
        if (::RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
            ERROR_SUCCESS)
            return {};
        return data;
    }

    std::wstring m_key = toWide("Software\\TamSel.PlatformTest\\" + uniqueSuffix());
};

// The shell's "runas" start hands the argument text to the program unchanged, and "reg"
// stores a quoted path without its quotes. The start does not wait, so the value is polled.
TEST_F(Win32RegistryTest, ElevatedRegWritesAQuotedPathWithoutItsQuotes)
{
    const std::wstring path = L"C:\\Program Files\\岚锐 打印\\TamSel.exe";
    const std::string arguments = "add \"HKCU\\" + toUtf8(m_key) +
                                  "\" /v \"自动 启动\" /t REG_SZ /d \"C:\\Program Files\\岚锐 打印\\TamSel.exe\" /f";
    const Platform::ElevatedStart start = Platform::startElevated("reg", arguments);
    ASSERT_EQ(start.result, Platform::ElevatedStartResult::Started);
    ASSERT_TRUE(start.process);
    EXPECT_EQ(start.process->waitForExit(std::chrono::seconds(30)), 0);
    EXPECT_EQ(readValue(L"自动 启动"), path);
}

// The elevated command's end is waited for through its process handle, and its exit code told.
TEST_F(Win32RegistryTest, AnElevatedCommandsExitCodeComesBack)
{
    const std::string missing = "delete \"HKCU\\" + toUtf8(m_key) + "\" /v \"CorvaneLirret\" /f";
    const Platform::ElevatedStart start = Platform::startElevated("reg", missing);
    ASSERT_EQ(start.result, Platform::ElevatedStartResult::Started);
    ASSERT_TRUE(start.process);
    EXPECT_EQ(start.process->waitForExit(std::chrono::seconds(30)), 1);
}

TEST_F(Win32RegistryTest, DeletingAValueThatIsGoneExitsWithOne)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An array rather than a pointer, so that sizeof below gives the length in bytes with the
    // closing zero that a REG_SZ value should include.
    const wchar_t data[] = L"C:\\TamSel.exe";
    ::RegSetValueExW(key, L"CorvaneLirret", 0, REG_SZ, reinterpret_cast<const BYTE *>(data), sizeof(data));
    ::RegCloseKey(key);

    const std::wstring command = L"reg.exe delete \"HKCU\\" + m_key + L"\" /v \"CorvaneLirret\" /f";
    EXPECT_EQ(runAndWait(command), 0u);
    EXPECT_EQ(readValue(L"CorvaneLirret"), L"");
    // The key itself is still there; only the value is gone, and reg reports that with exit code
    // 1.
    EXPECT_EQ(runAndWait(command), 1u);
}

TEST(Win32ElevatedStartTest, AMissingProgramIsAFailureNotADeclineWithTheSystemsText)
{
    const Platform::ElevatedStart start = Platform::startElevated("tamsel-no-such-program.exe", "/x");
    EXPECT_EQ(start.result, Platform::ElevatedStartResult::Failed);
    EXPECT_FALSE(start.process);
    EXPECT_EQ(start.error.code, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(start.error.message.empty());
    EXPECT_NE(start.error.message.back(), '\n');
}

TEST(Win32ShellTest, OpeningAMissingFolderTellsTheSystemsError)
{
    const auto failure = Platform::openInShell("C:\\tamsel-no-such-folder-" + uniqueSuffix());
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->code, 0);
    EXPECT_FALSE(failure->message.empty());
}

// Text from outside may hold halves of surrogate pairs; each becomes one U+FFFD, whole pairs
// stay as they are.
TEST(Win32WideTextTest, HalvesOfSurrogatePairsBecomeReplacementCharacters)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {{L'a', wchar_t(0xD800), L'b'}, "a\xEF\xBF\xBD" "b"},
        {{wchar_t(0xDC00), wchar_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{L'x', wchar_t(0xDBFF)}, "x\xEF\xBF\xBD"},
        {{wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toUtf8(c.wide), c.utf8);
}

// The Chinese character sets an answer may name, through the system's code pages.
TEST(Win32TextDecodingTest, ChineseSetsAreReadThroughTheSystemsCodePages)
{
    EXPECT_EQ(Platform::decodeToUtf8("GBK", "\xB3\xC9\xB9\xA6"), "成功");
    EXPECT_EQ(Platform::decodeToUtf8("gb2312", "ok \xB3\xC9"), "ok 成");
    if (::IsValidCodePage(54936)) { // wine has no GB18030
        EXPECT_EQ(Platform::decodeToUtf8("GB18030", "\xB3\xC9\xB9\xA6"), "成功");
    }
    EXPECT_EQ(Platform::decodeToUtf8("Big5", "\xA6\xA8\xA5\\"), "成功");
    EXPECT_EQ(Platform::decodeToUtf8("GBK", ""), "");
    EXPECT_EQ(Platform::decodeToUtf8("x-no-such-set", "abc"), std::nullopt);
}

// The words a started program receives are those Windows' own splitting gives.
TEST(Win32CommandLineTest, WordsMatchTheSystemsSplitting)
{
    for (const std::string text : {"add \"HKLM\\Windows NT\\RPC\" /v RpcOverTcp /f", "/add:h /user:Guest /pass:\"\"",
                                   "a\\\\\"b c\" d", "a\\\"b \\\\x", "  two   words "}) {
        int count = 0;
        const std::wstring line = L"program " + toWide(text);
        wchar_t **argv = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_TRUE(argv);
        std::vector<std::string> expected;
        for (int i = 1; i < count; ++i)
            expected.push_back(toUtf8(argv[i]));
        ::LocalFree(argv);
        EXPECT_EQ(Platform::commandLineWords(text), expected) << text;
    }
}

TEST(Win32ShellTest, TheAppUserModelIdReachesTheShell)
{
    Platform::setAppUserModelId("cn.vrak.tamsel.desktop");
    PWSTR id = nullptr;
    const HRESULT result = ::GetCurrentProcessExplicitAppUserModelID(&id);
    // Without this skip, a system that takes the id but has no way to return it would count as a
    // failure.
    if (result == E_NOTIMPL)
        GTEST_SKIP() << "this system cannot tell the id back (wine)";
    ASSERT_TRUE(SUCCEEDED(result)) << std::hex << result;
    // The returned string was allocated for the caller, who has to free it with CoTaskMemFree.
    EXPECT_STREQ(id, L"cn.vrak.tamsel.desktop");
    ::CoTaskMemFree(id);
}

TEST(Win32ShellTest, BringsTheGivenWindowToTheFront)
{
    auto makeWindow = [] {
        // STATIC is a window class the system provides, so none has to be registered. WS_VISIBLE
        // shows the window at once, which normally brings the newest one to the front.
        return ::CreateWindowExW(0, L"STATIC", L"TamSel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    };
    HWND first = makeWindow();
    HWND second = makeWindow();
    // The test means something only if the second window is in front, because otherwise the first
    // might already be there before the call.
    if (!first || !second || ::GetForegroundWindow() != second) {
        ::DestroyWindow(first);
        ::DestroyWindow(second);
        GTEST_SKIP() << "no desktop that tracks the foreground window";
    }
    Platform::bringWindowToFront(first);
    EXPECT_EQ(::GetForegroundWindow(), first);
    Platform::bringWindowToFront(nullptr); // no window handle yet: nothing happens
    EXPECT_EQ(::GetForegroundWindow(), first);
    ::DestroyWindow(first);
    ::DestroyWindow(second);
}

} // namespace
