#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

// Makes a desktop shortcut that opens a folder. On Windows a ".lnk" made by a short PowerShell
// script through the Windows Script Host shell object; on Linux a freedesktop link file
// ("<name>.desktop"). An existing shortcut of that name is left as it is.
class ShortcutHelper {
public:
    // The folder to open does not exist.
    class FolderNotFoundError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // The shortcut could not be made (the script failed, or the file could not be written).
    class ShortcutFailedError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Fails with one of the errors above, whose message says why; the caller catches.
    static QCoro::Task<> CreateFolderShortcutAsync(QString folderPath, QString shortcutName);

    // The PowerShell script that saves the shortcut, lines separated by CR LF; both paths go
    // into single-quoted strings, so their apostrophes are doubled.
    static QString BuildShortcutScript(const QString &shortcutPath, const QString &folderPath);
    // The argument text powershell.exe is started with.
    static QString BuildPowerShellArguments(const QString &script);
    // The freedesktop link file that opens `folderPath`.
    static QByteArray BuildDesktopEntry(const QString &shortcutName, const QString &folderPath);

private:
#ifdef Q_OS_WIN
    static QCoro::Task<> RunShortcutScript(QString shortcutPath, QString folderPath);
#endif
    static void WriteDesktopEntry(const QString &entryPath, const QString &shortcutName, const QString &folderPath);
};
