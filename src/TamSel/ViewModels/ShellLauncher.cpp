#include "ShellLauncher.h"

#include "Platform.h"


namespace {

// A print host's shares are addressed "\\host"; Windows' shell opens that path itself, other
// systems reach the same shares as smb://host/.
QString shellTarget(const QString &target)
{
#ifndef Q_OS_WIN
    if (target.startsWith(QStringLiteral("\\\\")))
        return QStringLiteral("smb://") + target.mid(2) + QLatin1Char('/');
#endif
    return target;
}

class SystemShellLauncher final : public ShellLauncher {
public:
    QString open(const QString &target) override
    {
        const auto failure = Platform::openInShell(shellTarget(target).toStdString());
        return failure ? describe(*failure) : QString();
    }

    Elevation startElevated(const QString &program, const QString &arguments) override
    {
        // The command is not waited for: its process handle closes here.
        const Platform::ElevatedStart start = Platform::startElevated(program.toStdString(), arguments.toStdString());
        switch (start.result) {
        case Platform::ElevatedStartResult::Started:
            return {ElevatedStart::Started, {}};
        case Platform::ElevatedStartResult::Declined:
            return {ElevatedStart::Declined, describe(start.error)};
        case Platform::ElevatedStartResult::Failed:
            break;
        }
        return {ElevatedStart::Failed, describe(start.error)};
    }
};

} // namespace

ShellLauncher &ShellLauncher::system()
{
    static SystemShellLauncher launcher;
    return launcher;
}

QString ShellLauncher::describe(const Platform::SystemError &error)
{
    const QString text = QString::fromStdString(error.message).trimmed();
    return text.isEmpty() ? QStringLiteral("系统错误 %1").arg(error.code) : text;
}
