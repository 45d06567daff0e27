#include "MessageBus.h"
#include "Services/SystemConfigFixer.h"
#include "TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace {

using Platform::ElevatedStartResult;

// An elevated command as the fake starts it: it ends with its exit code at once, or, with
// none, never ends (its wait lasts the whole time-out it is given).
class FakeProcess : public Platform::ElevatedProcess {
public:
    FakeProcess(std::optional<int> exitCode, std::shared_ptr<std::vector<std::chrono::milliseconds>> waits)
        : m_exitCode(exitCode), m_waits(std::move(waits))
    {
    }
    std::optional<int> waitForExit(std::chrono::milliseconds timeout) override
    {
        m_waits->push_back(timeout);
        if (!m_exitCode)
            std::this_thread::sleep_for(timeout);
        return m_exitCode;
    }

private:
    std::optional<int> m_exitCode;
    std::shared_ptr<std::vector<std::chrono::milliseconds>> m_waits;
};

// Records every start and answers from a script: one step per elevated start (then a start
// that ends with 0), one exit code per direct run (nothing: could not be started).
class FakeRunner : public ProcessRunner {
public:
    struct Elevated {
        Elevated(ElevatedStartResult result) : result(result) {}
        Elevated(ElevatedStartResult result, std::optional<int> exitCode) : result(result), exitCode(exitCode) {}
        ElevatedStartResult result;
        std::optional<int> exitCode = 0;
    };
    std::deque<Elevated> elevatedResults;
    std::deque<std::optional<int>> exitCodes;
    QStringList started;
    // The time-out each wait for an elevated command was given; filled off the UI thread.
    std::shared_ptr<std::vector<std::chrono::milliseconds>> waits =
        std::make_shared<std::vector<std::chrono::milliseconds>>();

    Platform::ElevatedStart startElevated(const QString &program, const QString &arguments) override
    {
        started << QStringLiteral("elevated %1 %2").arg(program, arguments);
        Elevated next = ElevatedStartResult::Started;
        if (!elevatedResults.empty()) {
            next = elevatedResults.front();
            elevatedResults.pop_front();
        }
        Platform::ElevatedStart start;
        start.result = next.result;
        if (next.result == ElevatedStartResult::Started)
            start.process = std::make_shared<FakeProcess>(next.exitCode, waits);
        else
            start.error = {1223, "The operation was canceled by the user."};
        return start;
    }

    QCoro::Task<Ending> run(const QString &program, const QString &arguments) override
    {
        started << QStringLiteral("run %1 %2").arg(program, arguments);
        const auto code = exitCodes.empty() ? std::optional<int>(0) : exitCodes.front();
        if (!exitCodes.empty())
            exitCodes.pop_front();
        co_return Ending{code, code ? QString() : QStringLiteral("系统找不到指定的文件。")};
    }
};

template<typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    [](QCoro::Task<T> inner, std::optional<T> &out) -> QCoro::Task<> { out = co_await inner; }(std::move(task), result);
    EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }, 10000));
    return result.value_or(T{});
}

class SystemConfigFixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto environment = SystemConfigFixer::SystemEnvironment();
        environment.runner = runner;
        environment.settleTime = std::chrono::milliseconds(20);
        environment.commandTimeout = CommandTimeout;
        environment.executablePath = [this] { return executable; };
        environment.autostartFolder = [this] { return autostart.path() + QStringLiteral("/autostart"); };
        SystemConfigFixer::SetEnvironment(environment);
    }
    void TearDown() override { SystemConfigFixer::SetEnvironment(SystemConfigFixer::SystemEnvironment()); }

    static constexpr std::chrono::milliseconds CommandTimeout{300};
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
    std::optional<QString> executable = QStringLiteral(R"(C:\Program Files\TamSel\current\TamSel.exe)");
    QTemporaryDir autostart;
    QStringList toasts;
    MessageBus::Subscription subscription =
        MessageBus::instance().subscribe(QStringLiteral("Toast"), [this](const QVariant &text) { toasts << text.toString(); });
};

const QString GuestAuth = QStringLiteral(
    R"(elevated reg.exe add "HKLM\SYSTEM\CurrentControlSet\Services\LanmanWorkstation\Parameters" /v AllowInsecureGuestAuth /t REG_DWORD /d 1 /f)");
const QString StopLanman = QStringLiteral("elevated sc.exe stop LanmanWorkstation");
const QString StartLanman = QStringLiteral("elevated sc.exe start LanmanWorkstation");
const QString NamedPipes = QStringLiteral(
    R"(elevated reg add "HKLM\SOFTWARE\Policies\Microsoft\Windows NT\Printers\RPC" /v RpcOverNamedPipes /t REG_DWORD /d 1 /f)");
const QString OverTcp = QStringLiteral(
    R"(elevated reg add "HKLM\SOFTWARE\Policies\Microsoft\Windows NT\Printers\RPC" /v RpcOverTcp /t REG_DWORD /d 0 /f)");
const QString Signature = QStringLiteral(
    R"(elevated reg add "HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\LanmanWorkstation\Parameters" /v RequireSecuritySignature /t REG_DWORD /d 0 /f)");
const QString ExtendGuestAuth = QStringLiteral(
    R"(elevated reg add "HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\LanmanWorkstation\Parameters" /v AllowInsecureGuestAuth /t REG_DWORD /d 1 /f)");

TEST_F(SystemConfigFixerTest, GuestAuthRepairStopsAtTheFirstCommandNotStarted)
{
    struct Case {
        std::deque<FakeRunner::Elevated> results;
        QStringList started;
        QString toast;
        bool result;
    };
    const auto D = ElevatedStartResult::Declined;
    const auto F = ElevatedStartResult::Failed;
    const auto S = ElevatedStartResult::Started;
    const std::vector<Case> cases{
        {{}, {GuestAuth, StopLanman, StartLanman}, QStringLiteral("系统配置已更新！请重新双击添加打印机。"), true},
        {{D}, {GuestAuth}, QStringLiteral("无法修改系统注册表。需要管理员权限哦。"), false},
        {{S, F}, {GuestAuth, StopLanman}, QStringLiteral("无法停止 Lanman 服务。请确保以管理员身份运行。"), false},
        {{S, S, D}, {GuestAuth, StopLanman, StartLanman}, QStringLiteral("无法启动 Lanman 服务。配置可能未生效。"), false},
    };
    for (const auto &c : cases) {
        runner->started.clear();
        runner->elevatedResults = c.results;
        toasts.clear();
        EXPECT_EQ(finish(SystemConfigFixer::ApplyInsecureGuestAuthFix()), c.result);
        EXPECT_EQ(runner->started, c.started);
        EXPECT_EQ(toasts, QStringList{c.toast});
    }
}

TEST_F(SystemConfigFixerTest, TextRepairsRunTheirTwoCommandsAndSayHowItWent)
{
    struct Case {
        std::function<QCoro::Task<QString>()> repair;
        std::deque<FakeRunner::Elevated> results;
        QStringList started;
        QString text;
    };
    const auto D = ElevatedStartResult::Declined;
    const auto S = ElevatedStartResult::Started;
    const auto rpc = [] { return SystemConfigFixer::Fix0xbcRpcOverNamedPipes(); };
    const auto extend = [] { return SystemConfigFixer::ModifyRegistryExtendError(); };
    const std::vector<Case> cases{
        {rpc, {}, {NamedPipes, OverTcp}, QStringLiteral("修复成功！")},
        {rpc, {D}, {NamedPipes}, QStringLiteral("设置 RpcOverNamedPipes 失败！")},
        {rpc, {S, D}, {NamedPipes, OverTcp}, QStringLiteral("设置 RpcOverTcp 失败！")},
        {extend, {}, {Signature, ExtendGuestAuth}, QStringLiteral("修复成功！")},
        {extend, {ElevatedStartResult::Failed}, {Signature}, QStringLiteral("设置 RequireSecuritySignature 失败！")},
        {extend, {S, D}, {Signature, ExtendGuestAuth}, QStringLiteral("设置 AllowInsecureGuestAuth 失败！")},
    };
    for (const auto &c : cases) {
        runner->started.clear();
        runner->elevatedResults = c.results;
        EXPECT_EQ(finish(c.repair()), c.text);
        EXPECT_EQ(runner->started, c.started);
    }
    EXPECT_TRUE(toasts.isEmpty()); // the page decides what to show
}

TEST_F(SystemConfigFixerTest, ACommandThatFailsOrDoesNotEndFailsItsRepair)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<QString>()> repair; // nothing: the guest-logon repair
        std::deque<FakeRunner::Elevated> results;
        QStringList started;
        QString told;
        int minimumMs;
    };
    const auto S = ElevatedStartResult::Started;
    const std::optional<int> hangs;
    const auto rpc = [] { return SystemConfigFixer::Fix0xbcRpcOverNamedPipes(); };
    const auto extend = [] { return SystemConfigFixer::ModifyRegistryExtendError(); };
    const std::vector<Case> cases{
        {"registry write refused", {}, {{S, 1}}, {GuestAuth}, QStringLiteral("操作失败: reg.exe 以代码 1 结束"), 0},
        {"service stop hangs", {}, {{S, 0}, {S, hangs}}, {GuestAuth, StopLanman},
         QStringLiteral("操作失败: sc.exe 未在 0.3 秒内结束"), 300},
        {"service start fails", {}, {{S, 0}, {S, 0}, {S, 1056}}, {GuestAuth, StopLanman, StartLanman},
         QStringLiteral("操作失败: sc.exe 以代码 1056 结束"), 0},
        {"second write refused", rpc, {{S, 0}, {S, 5}}, {NamedPipes, OverTcp}, QStringLiteral("操作失败: reg 以代码 5 结束"), 0},
        {"first write hangs", extend, {{S, hangs}}, {Signature}, QStringLiteral("操作失败: reg 未在 0.3 秒内结束"), 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        runner->started.clear();
        runner->waits->clear();
        runner->elevatedResults = c.results;
        toasts.clear();
        bool ticked = false;
        QTimer::singleShot(50, [&] { ticked = true; });
        QElapsedTimer clock;
        clock.start();
        if (c.repair) {
            EXPECT_EQ(finish(c.repair()), c.told);
            EXPECT_TRUE(toasts.isEmpty());
        } else {
            EXPECT_FALSE(finish(SystemConfigFixer::ApplyInsecureGuestAuthFix()));
            EXPECT_EQ(toasts, QStringList{c.told}); // and no success text
        }
        EXPECT_GE(clock.elapsed(), c.minimumMs);
        EXPECT_EQ(runner->started, c.started); // the later steps are not run
        EXPECT_EQ(*runner->waits, std::vector<std::chrono::milliseconds>(c.started.size(), CommandTimeout));
        if (c.minimumMs > 0) {
            EXPECT_TRUE(ticked); // the UI thread ran while the command was waited for
        }
    }
    EXPECT_EQ(SystemConfigFixer::SystemEnvironment().commandTimeout, std::chrono::seconds(60));
}

TEST_F(SystemConfigFixerTest, ElevatedCommandWaitsItsSettleTimeWithoutBlocking)
{
    auto environment = SystemConfigFixer::SystemEnvironment();
    environment.runner = runner;
    SystemConfigFixer::SetEnvironment(environment); // the real 1000 ms

    bool ticked = false;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(finish(SystemConfigFixer::RunElevatedCommandAsync(QStringLiteral("reg"), QStringLiteral("add x"))));
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_TRUE(ticked); // the event loop ran meanwhile

    // A declined approval has nothing to settle: with an hour to wait, only skipping it ends in time.
    environment.settleTime = std::chrono::hours(1);
    SystemConfigFixer::SetEnvironment(environment);
    runner->elevatedResults = {ElevatedStartResult::Declined};
    EXPECT_FALSE(finish(SystemConfigFixer::RunElevatedCommandAsync(QStringLiteral("reg"), QStringLiteral("add x"))));
}

TEST_F(SystemConfigFixerTest, RunKeySwitchJudgesByTheToolsExitCode)
{
    const QString on = QStringLiteral(
        R"(run reg.exe add "HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" /v "CorvaneLirret" /t REG_SZ /d "C:\Program Files\TamSel\current\TamSel.exe" /f)");
    const QString off = QStringLiteral(R"(run reg.exe delete "HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" /v "CorvaneLirret" /f)");
    struct Case {
        bool enable;
        std::optional<int> exitCode;
        bool result;
        const char *told; // after "设置开机启动失败: "; nothing when it took effect
    };
    const std::vector<Case> cases{
        {true, 0, true, nullptr},
        {true, 1, false, "reg.exe 以代码 1 结束"},
        {true, 5, false, "reg.exe 以代码 5 结束"},
        {true, std::nullopt, false, "无法启动 reg.exe: 系统找不到指定的文件。"},
        {false, 0, true, nullptr},
        {false, 1, true, nullptr}, // there was no value to delete
        {false, 2, false, "reg.exe 以代码 2 结束"},
        {false, -1, false, "reg.exe 以代码 -1 结束"},
        {false, std::nullopt, false, "无法启动 reg.exe: 系统找不到指定的文件。"},
    };
    for (const auto &c : cases) {
        runner->started.clear();
        runner->exitCodes = {c.exitCode};
        toasts.clear();
        EXPECT_EQ(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(c.enable)), c.result)
            << c.enable << " exit " << c.exitCode.value_or(-99);
        EXPECT_EQ(runner->started, QStringList{c.enable ? on : off});
        EXPECT_EQ(toasts, c.told ? QStringList{QStringLiteral("设置开机启动失败: ") + QString::fromUtf8(c.told)} : QStringList())
            << c.enable << " exit " << c.exitCode.value_or(-99);
    }
    toasts.clear();

    executable.reset();
    runner->started.clear();
    EXPECT_FALSE(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(true)));
    EXPECT_TRUE(runner->started.isEmpty());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("设置开机启动失败: 无法获取当前程序路径")});
}

// The real reg.exe, started the way the program starts its tools (no console window, the
// argument text as written), against the registry: the Run value is read back after each switch.
TEST_F(SystemConfigFixerTest, RunKeySwitchWithTheRealRegExeWritesAndRemovesTheRunValue)
{
#ifndef Q_OS_WIN
    GTEST_SKIP() << "the Run key and reg.exe exist on Windows only";
#else
    const QString key = QStringLiteral(R"(HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run)");
    const QString name = QString::fromLatin1(SystemConfigFixer::AppName);
    const auto runValue = [&] { return QSettings(key, QSettings::NativeFormat).value(name); };
    // A copy of the program installed on this computer keeps its own setting.
    const QVariant before = runValue();

    auto environment = SystemConfigFixer::SystemEnvironment();
    environment.executablePath = [this] { return executable; };
    SystemConfigFixer::SetEnvironment(environment);

    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(true)));
    EXPECT_EQ(runValue().toString(), *executable);
    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(false)));
    EXPECT_FALSE(runValue().isValid());
    // Switching off again finds nothing to delete: still off, and said so.
    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(false)));

    if (before.isValid())
        QSettings(key, QSettings::NativeFormat).setValue(name, before);
#endif
}

TEST_F(SystemConfigFixerTest, DesktopAutostartEntryIsWrittenAndRemoved)
{
    executable = QStringLiteral("/opt/Tam Sel/$HOME/bin%1/TamSel");
    const QString entry = autostart.path() + QStringLiteral("/autostart/CorvaneLirret.desktop");

    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(true)));
    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(true))); // again: overwritten
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Tam Sel/\\\\$HOME/bin%%1/TamSel\"\n"))) << text.toStdString();
    file.close();

    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(false)));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(finish(SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(false))); // absent: done
    EXPECT_TRUE(runner->started.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());

    executable.reset();
    EXPECT_FALSE(finish(SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(true)));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("设置开机启动失败: 无法获取当前程序路径")});
}

} // namespace
