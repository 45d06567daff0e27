#include "ShellLauncher.h"

#include "Platform.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// A print host's shares are addressed "\\host"; Windows' shell opens that path itself, other
// systems reach the same shares as smb://host/.
QUrl shellUrl(const QString &target)
{
    if (target.startsWith(QStringLiteral("\\\\"))) {
#ifdef Q_OS_WIN
        return QUrl::fromLocalFile(target);
#else
        return QUrl(QStringLiteral("smb://") + target.mid(2) + QLatin1Char('/'));
#endif
    }
    return QUrl::fromLocalFile(target);
}

class SystemShellLauncher final : public ShellLauncher {
public:
    QString open(const QString &target) override
    {
        if (QDesktopServices::openUrl(shellUrl(target)))
            return {};
        return QStringLiteral("系统无法打开“%1”").arg(target);
    }

    ElevatedStart startElevated(const QString &program, const QString &arguments) override
    {
        switch (Platform::startElevated(program.toStdString(), arguments.toStdString())) {
        case Platform::ElevatedStartResult::Started:
            return ElevatedStart::Started;
        case Platform::ElevatedStartResult::Declined:
            return ElevatedStart::Declined;
        case Platform::ElevatedStartResult::Failed:
            break;
        }
        return ElevatedStart::Failed;
    }
};

} // namespace

ShellLauncher &ShellLauncher::system()
{
    static SystemShellLauncher launcher;
    return launcher;
}
