#pragma once

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The repairs of the Windows settings that stop adding a shared printer, and start with the
// computer. The repairs start Windows' own tools ("reg", "reg.exe", "sc.exe") with
// administrator rights, one command at a time; each waits without blocking the UI thread.
class SystemConfigFixer {
public:
    // The name of the value in the user's Run key.
    static constexpr const char *AppName = "CorvaneLirret";

    // True when the command was started (the user approved, or the client already runs
    // elevated) and ended with exit code 0 within the command time-out; false when it was
    // declined, could not be started, failed or did not end in time. The end is waited for off
    // the UI thread, and commands stay at least the settle time apart. Never fails.
    static QCoro::Task<bool> RunElevatedCommandAsync(QString fileName, QString arguments);

    // Guest logons of the SMB client, then a restart of the workstation service; reports
    // through "Toast". True when all three commands ended with exit code 0.
    static QCoro::Task<bool> ApplyInsecureGuestAuthFix();
    // The printing client's RPC transport (Windows error 0x000000bc); yields the text for the user.
    static QCoro::Task<QString> Fix0xbcRpcOverNamedPipes();
    // The SMB client's signing requirement and guest logons; yields the text for the user.
    static QCoro::Task<QString> ModifyRegistryExtendError();

    // Sends the text on the message bus as "Toast".
    static void ShowMessage(const QString &message);

    // Switches start with the computer on or off: on Windows the Run value of the current user
    // through "reg.exe", elsewhere an autostart entry of the desktop (~/.config/autostart).
    // True when the switch now matches `enable`. Never fails; when it does not take effect
    // (the tool could not be started or ended with a failing exit code, or anything before),
    // "设置开机启动失败: " with the reason goes on "Toast".
    static QCoro::Task<bool> SetAutoStartAsync(bool enable);

    // The two ways of SetAutoStartAsync, callable on any system (the Run key one only runs its
    // tool through the process runner).
    static QCoro::Task<bool> SetAutoStartInRunKeyAsync(bool enable);
    static QCoro::Task<bool> SetAutoStartInDesktopAutostartAsync(bool enable);

    // The argument text of "reg.exe" for the switch.
    static QString AutoStartArguments(bool enable, const QString &executablePath);

    // What the class reaches outside itself; tests replace it.
    struct Environment {
        std::shared_ptr<ProcessRunner> runner = systemProcessRunner();
        std::chrono::milliseconds settleTime{1000};
        // How long an elevated command may run before its step counts as failed.
        std::chrono::milliseconds commandTimeout{60000};
        // The running program's executable, or nothing when it cannot be told.
        std::function<std::optional<QString>()> executablePath;
        // The folder of the desktop's autostart entries.
        std::function<QString()> autostartFolder;
    };
    static Environment SystemEnvironment();
    static void SetEnvironment(Environment environment);
};
