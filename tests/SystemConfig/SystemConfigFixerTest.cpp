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

namespace {

using Platform::ElevatedStartResult;

// Records every start and answers from a script: one result per elevated start (then
// Started), one exit code per direct run (nothing: could not be started).
class FakeRunner : public ProcessRunner {
public:
    std::deque<ElevatedStartResult> elevatedResults;
    std::deque<std::optional<int>> exitCodes;
    QStringList started;

    ElevatedStartResult startElevated(const QString &program, const QString &arguments) override
    {
        started << QStringLiteral("elevated %1 %2").arg(program, arguments);
        if (elevatedResults.empty())
            return ElevatedStartResult::Started;
        const auto result = elevatedResults.front();
        elevatedResults.pop_front();
        return result;
    }

    QCoro::Task<std::optional<int>> run(const QString &program, const QString &arguments) override
    {
        started << QStringLiteral("run %1 %2").arg(program, arguments);
        const auto code = exitCodes.empty() ? std::optional<int>(0) : exitCodes.front();
        if (!exitCodes.empty())
            exitCodes.pop_front();
        co_return code;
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
        environment.executablePath = [this] { return executable; };
        environment.autostartFolder = [this] { return autostart.path() + QStringLiteral("/autostart"); };
        SystemConfigFixer::SetEnvironment(environment);
    }
    void TearDown() override { SystemConfigFixer::SetEnvironment(SystemConfigFixer::SystemEnvironment()); }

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
        std::deque<ElevatedStartResult> results;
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
        std::deque<ElevatedStartResult> results;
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

    runner->elevatedResults = {ElevatedStartResult::Declined};
    clock.restart();
    EXPECT_FALSE(finish(SystemConfigFixer::RunElevatedCommandAsync(QStringLiteral("reg"), QStringLiteral("add x"))));
    EXPECT_LT(clock.elapsed(), 500);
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
    };
    const std::vector<Case> cases{
        {true, 0, true},          {true, 1, false}, {true, 5, false}, {true, std::nullopt, false},
        {false, 0, true},         {false, 1, true}, {false, 2, false}, {false, -1, false},
        {false, std::nullopt, false},
    };
    for (const auto &c : cases) {
        runner->started.clear();
        runner->exitCodes = {c.exitCode};
        EXPECT_EQ(finish(SystemConfigFixer::SetAutoStartInRunKeyAsync(c.enable)), c.result)
            << c.enable << " exit " << c.exitCode.value_or(-99);
        EXPECT_EQ(runner->started, QStringList{c.enable ? on : off});
    }
    EXPECT_TRUE(toasts.isEmpty()); // a failing tool is the caller's to tell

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
