#include "ShortcutHelper.h"

#include "Platform.h"

#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QString singleQuoted(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A value of a desktop entry: one line, with the format's escapes for what would break it.
QString desktopEntryValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        default: value += c;
        }
    }
    return value;
}

QString desktopFolder()
{
    return QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::Desktop));
}

} // namespace

QString ShortcutHelper::BuildShortcutScript(const QString &shortcutPath, const QString &folderPath)
{
    const QString indent(12, QLatin1Char(' '));
    const QStringList lines{
        QString(),
        indent + QStringLiteral("$WshShell = New-Object -ComObject WScript.Shell"),
        indent + QStringLiteral("$Shortcut = $WshShell.CreateShortcut('") + singleQuoted(shortcutPath) + QStringLiteral("')"),
        indent + QStringLiteral("$Shortcut.TargetPath = '") + singleQuoted(folderPath) + QStringLiteral("'"),
        indent + QStringLiteral("$Shortcut.Description = '扫描文件快捷方式'"),
        indent + QStringLiteral("$Shortcut.IconLocation = 'imageres.dll,-113'"),
        indent + QStringLiteral("$Shortcut.Save()"),
        QString(8, QLatin1Char(' ')),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString ShortcutHelper::BuildPowerShellArguments(const QString &script)
{
    return QStringLiteral("-NoProfile -WindowStyle Hidden -Command \"") + script + QLatin1Char('"');
}

QByteArray ShortcutHelper::BuildDesktopEntry(const QString &shortcutName, const QString &folderPath)
{
    // A link entry opens its URL with the desktop's file manager; no command line is built
    // from the path.
    const QString url = QUrl::fromLocalFile(folderPath).toString(QUrl::FullyEncoded);
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Type=Link"),
        QStringLiteral("Name=") + desktopEntryValue(shortcutName),
        QStringLiteral("Comment=扫描文件快捷方式"),
        QStringLiteral("Icon=folder"),
        QStringLiteral("URL=") + url,
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QCoro::Task<> ShortcutHelper::CreateFolderShortcutAsync(QString folderPath, QString shortcutName)
{
    if (!QFileInfo(folderPath).isDir())
        throw FolderNotFoundError((QStringLiteral("目标文件夹不存在: ") + folderPath).toStdString());

#ifdef Q_OS_WIN
    const QString shortcutPath = QDir(desktopFolder()).filePath(shortcutName + QStringLiteral(".lnk"));
#else
    const QString shortcutPath = QDir(desktopFolder()).filePath(shortcutName + QStringLiteral(".desktop"));
#endif
    if (QFileInfo::exists(shortcutPath))
        co_return; // never examined, never replaced

#ifdef Q_OS_WIN
    co_await RunShortcutScript(QDir::toNativeSeparators(shortcutPath), QDir::toNativeSeparators(folderPath));
#else
    WriteDesktopEntry(shortcutPath, shortcutName, folderPath);
#endif
}

#ifdef Q_OS_WIN
QCoro::Task<> ShortcutHelper::RunShortcutScript(QString shortcutPath, QString folderPath)
{
    QProcess process;
    process.setProgram(QStringLiteral("powershell.exe"));
    // The argument text goes to the command line exactly as built, without Qt's quoting.
    process.setNativeArguments(BuildPowerShellArguments(BuildShortcutScript(shortcutPath, folderPath)));
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_NO_WINDOW;
    });
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    const bool started = co_await qCoro(process).waitForStarted();
    if (!started)
        throw ShortcutFailedError((QStringLiteral("创建快捷方式失败: ") + process.errorString()).toStdString());
    co_await qCoro(process).waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
        throw ShortcutFailedError((QStringLiteral("创建快捷方式失败: ") + errorOutput).toStdString());
    }
}
#endif

void ShortcutHelper::WriteDesktopEntry(const QString &entryPath, const QString &shortcutName, const QString &folderPath)
{
    QSaveFile file(entryPath);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(BuildDesktopEntry(shortcutName, folderPath)) >= 0 &&
                         file.commit();
    if (!written)
        throw ShortcutFailedError((QStringLiteral("创建快捷方式失败: ") + file.errorString()).toStdString());
    // Desktops start only link files marked executable ("trusted").
    QFile::setPermissions(entryPath, QFile::permissions(entryPath) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
