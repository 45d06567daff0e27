#include "SystemConfigFixer.h"
#include "Delay.h"

#include "Log.h"
#include "MessageBus.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>

#include <QCoroFuture>

#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const QString LanmanParameters = QStringLiteral(R"(HKLM\SYSTEM\CurrentControlSet\Services\LanmanWorkstation\Parameters)");
const QString LanmanParametersLong =
    QStringLiteral(R"(HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\LanmanWorkstation\Parameters)");
const QString PrintersRpcPolicy = QStringLiteral(R"(HKLM\SOFTWARE\Policies\Microsoft\Windows NT\Printers\RPC)");
const QString RunKey = QStringLiteral(R"(HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run)");

const QString RepairFailed = QStringLiteral("修复时出错: ");
const QString StepFailed = QStringLiteral("操作失败: ");
const QString Repaired = QStringLiteral("修复成功！");

SystemConfigFixer::Environment &environment()
{
    static SystemConfigFixer::Environment current = SystemConfigFixer::SystemEnvironment();
    return current;
}

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// "add", the key in double quotes, then the rest (which begins with a space).
QString registryAdd(const QString &key, const QString &rest) { return QStringLiteral("add ") + quoted(key) + rest; }

QString executablePathOrFail()
{
    const auto path = environment().executablePath ? environment().executablePath() : std::nullopt;
    if (!path || path->isEmpty())
        throw std::runtime_error("无法获取当前程序路径");
    return *path;
}

// The path as one word of a desktop entry's Exec line: quoted, with the characters the
// quoting gives meaning escaped, then with the entry's own escapes.
QString desktopExecWord(const QString &path)
{
    QString word;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            word += QLatin1Char('\\');
        word += c;
    }
    word = quoted(word);
    word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    word.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return word;
}

} // namespace

SystemConfigFixer::Environment SystemConfigFixer::SystemEnvironment()
{
    Environment system;
    system.executablePath = []() -> std::optional<QString> {
        if (const auto path = Platform::currentExecutablePath(); path && !path->empty())
            return QString::fromStdString(*path);
        const QString reported = QCoreApplication::applicationFilePath();
        if (!reported.isEmpty())
            return QDir::toNativeSeparators(reported);
        return std::nullopt;
    };
    system.autostartFolder = [] {
        const std::string config = Platform::knownFolderPath(Platform::KnownFolder::RoamingAppData);
        return config.empty() ? QString() : QString::fromStdString(config) + QStringLiteral("/autostart");
    };
    return system;
}

void SystemConfigFixer::SetEnvironment(Environment replacement) { environment() = std::move(replacement); }

namespace {

// How one elevated command went.
struct StepOutcome {
    enum Kind { Succeeded, NotStarted, Failed };
    Kind kind = NotStarted;
    QString failure; // when Failed: the command and how it ended
};

// The wait blocks, so it runs on a thread of its own (not the pool's, which it could hold
// for a minute); the coroutine resumes on the UI thread.
QCoro::Task<std::optional<int>> waitForExitOffTheUiThread(std::shared_ptr<Platform::ElevatedProcess> process,
                                                          std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<QPromise<std::optional<int>>>();
    QFuture<std::optional<int>> future = promise->future();
    promise->start();
    std::thread([promise, process = std::move(process), timeout] {
        promise->addResult(process->waitForExit(timeout));
        promise->finish();
    }).detach();
    co_return co_await future;
}

QString secondsText(std::chrono::milliseconds duration) { return QString::number(duration.count() / 1000.0); }

QCoro::Task<StepOutcome> runElevatedStep(QString fileName, QString arguments)
{
    try {
        const SystemConfigFixer::Environment &current = environment();
        const auto runner = current.runner;
        const std::chrono::milliseconds timeout = current.commandTimeout;
        const std::chrono::milliseconds settle = current.settleTime;
        QElapsedTimer clock;
        clock.start();
        Platform::ElevatedStart start = runner->startElevated(fileName, arguments);
        if (start.result != Platform::ElevatedStartResult::Started || !start.process)
            co_return StepOutcome{StepOutcome::NotStarted, {}};
        const std::optional<int> exitCode = co_await waitForExitOffTheUiThread(std::move(start.process), timeout);
        // The commands stay at least the settle time apart, also when one ends at once.
        const std::chrono::milliseconds remaining = settle - std::chrono::milliseconds(clock.elapsed());
        if (remaining.count() > 0)
            co_await delay(remaining);
        if (!exitCode)
            co_return StepOutcome{StepOutcome::Failed,
                                  QStringLiteral("%1 未在 %2 秒内结束").arg(fileName, secondsText(timeout))};
        if (*exitCode != 0)
            co_return StepOutcome{StepOutcome::Failed, QStringLiteral("%1 以代码 %2 结束").arg(fileName).arg(*exitCode)};
        co_return StepOutcome{StepOutcome::Succeeded, {}};
    } catch (...) {
        co_return StepOutcome{StepOutcome::NotStarted, {}};
    }
}

struct RepairStep {
    QString program;
    QString arguments;
    QString notStartedText; // what the user reads when this step is not started
};

// The steps one after another, stopping at the first that does not succeed: the text for the
// user then, or nothing when every step succeeded.
QCoro::Task<std::optional<QString>> runSteps(std::vector<RepairStep> steps)
{
    for (const RepairStep &step : steps) {
        const StepOutcome outcome = co_await runElevatedStep(step.program, step.arguments);
        if (outcome.kind == StepOutcome::NotStarted)
            co_return step.notStartedText;
        if (outcome.kind == StepOutcome::Failed)
            co_return StepFailed + outcome.failure;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<bool> SystemConfigFixer::RunElevatedCommandAsync(QString fileName, QString arguments)
{
    const StepOutcome outcome = co_await runElevatedStep(std::move(fileName), std::move(arguments));
    co_return outcome.kind == StepOutcome::Succeeded;
}

QCoro::Task<bool> SystemConfigFixer::ApplyInsecureGuestAuthFix()
{
    const QString regExe = QStringLiteral("reg.exe");
    const QString scExe = QStringLiteral("sc.exe");
    std::vector<RepairStep> steps{
        {regExe, registryAdd(LanmanParameters, QStringLiteral(" /v AllowInsecureGuestAuth /t REG_DWORD /d 1 /f")),
         QStringLiteral("无法修改系统注册表。需要管理员权限哦。")},
        {scExe, QStringLiteral("stop LanmanWorkstation"), QStringLiteral("无法停止 Lanman 服务。请确保以管理员身份运行。")},
        {scExe, QStringLiteral("start LanmanWorkstation"), QStringLiteral("无法启动 Lanman 服务。配置可能未生效。")},
    };
    const std::optional<QString> failure = co_await runSteps(std::move(steps));
    if (failure) {
        ShowMessage(*failure);
        co_return false;
    }
    ShowMessage(QStringLiteral("系统配置已更新！请重新双击添加打印机。"));
    co_return true;
}

namespace {

// The registry repairs that answer with a text.
QCoro::Task<QString> runTextRepair(std::vector<RepairStep> steps, std::string_view failureLogText)
{
    try {
        const std::optional<QString> failure = co_await runSteps(std::move(steps));
        co_return failure.value_or(Repaired);
    } catch (...) {
        Log::error(failureLogText, std::current_exception());
        co_return RepairFailed + Log::describe(std::current_exception());
    }
}

} // namespace

QCoro::Task<QString> SystemConfigFixer::Fix0xbcRpcOverNamedPipes()
{
    const QString reg = QStringLiteral("reg");
    return runTextRepair(
        {{reg, registryAdd(PrintersRpcPolicy, QStringLiteral(" /v RpcOverNamedPipes /t REG_DWORD /d 1 /f")),
          QStringLiteral("设置 RpcOverNamedPipes 失败！")},
         {reg, registryAdd(PrintersRpcPolicy, QStringLiteral(" /v RpcOverTcp /t REG_DWORD /d 0 /f")),
          QStringLiteral("设置 RpcOverTcp 失败！")}},
        "Failed to Fix0xbcRpcOverNamedPipes");
}

QCoro::Task<QString> SystemConfigFixer::ModifyRegistryExtendError()
{
    const QString reg = QStringLiteral("reg");
    return runTextRepair(
        {{reg, registryAdd(LanmanParametersLong, QStringLiteral(" /v RequireSecuritySignature /t REG_DWORD /d 0 /f")),
          QStringLiteral("设置 RequireSecuritySignature 失败！")},
         {reg, registryAdd(LanmanParametersLong, QStringLiteral(" /v AllowInsecureGuestAuth /t REG_DWORD /d 1 /f")),
          QStringLiteral("设置 AllowInsecureGuestAuth 失败！")}},
        "Failed to modify registry.extend");
}

void SystemConfigFixer::ShowMessage(const QString &message) { MessageBus::instance().send(QStringLiteral("Toast"), message); }

QString SystemConfigFixer::AutoStartArguments(bool enable, const QString &executablePath)
{
    const QString valueName = quoted(QString::fromLatin1(AppName));
    if (enable)
        return QStringLiteral("add %1 /v %2 /t REG_SZ /d %3 /f").arg(quoted(RunKey), valueName, quoted(executablePath));
    return QStringLiteral("delete %1 /v %2 /f").arg(quoted(RunKey), valueName);
}

QCoro::Task<bool> SystemConfigFixer::SetAutoStartAsync(bool enable)
{
#ifdef Q_OS_WIN
    return SetAutoStartInRunKeyAsync(enable);
#else
    return SetAutoStartInDesktopAutostartAsync(enable);
#endif
}

QCoro::Task<bool> SystemConfigFixer::SetAutoStartInRunKeyAsync(bool enable)
{
    const QString failed = QStringLiteral("设置开机启动失败: ");
    const QString program = QStringLiteral("reg.exe");
    ProcessRunner::Ending ending;
    try {
        const QString arguments = AutoStartArguments(enable, executablePathOrFail());
        const auto runner = environment().runner;
        ending = co_await runner->run(program, arguments);
    } catch (...) {
        ShowMessage(failed + Log::describe(std::current_exception()));
        co_return false;
    }
    if (!ending.exitCode) {
        ShowMessage(failed + QStringLiteral("无法启动 %1: %2").arg(program, ending.startFailure));
        co_return false;
    }
    // Deleting a value that is not there ends with 1: switched off all the same.
    if (*ending.exitCode == 0 || (!enable && *ending.exitCode == 1))
        co_return true;
    ShowMessage(failed + QStringLiteral("%1 以代码 %2 结束").arg(program).arg(*ending.exitCode));
    co_return false;
}

QCoro::Task<bool> SystemConfigFixer::SetAutoStartInDesktopAutostartAsync(bool enable)
{
    try {
        const QString folder = environment().autostartFolder ? environment().autostartFolder() : QString();
        if (folder.isEmpty())
            throw std::runtime_error("无法找到自动启动文件夹");
        const QString entry = folder + QLatin1Char('/') + QString::fromLatin1(AppName) + QStringLiteral(".desktop");
        if (!enable) {
            // An entry that is not there counts as switched off.
            co_return !QFile::exists(entry) || QFile::remove(entry);
        }
        const QString executable = executablePathOrFail();
        if (!QDir().mkpath(folder))
            throw std::runtime_error(("无法创建文件夹 " + folder).toStdString());
        QSaveFile file(entry);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=岚锐泊川\nExec=%1\nTerminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(desktopExecWord(executable))
                       .toUtf8());
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        co_return true;
    } catch (...) {
        ShowMessage(QStringLiteral("设置开机启动失败: ") + Log::describe(std::current_exception()));
        co_return false;
    }
}
