#include "NotificationSender.h"

#include "Log.h"

#include <AppUserModelRegistration.h>
#include <Platform.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace NotificationSender {
namespace {

// The icon from the resources as a file the shell can open; written again only when it differs.
// Gives the file's path, or an empty text when it could not be written.
QString iconFile()
{
    const QString localAppData = QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::LocalAppData));
    if (localAppData.isEmpty())
        return {};
    const QString folder = QDir(localAppData).filePath(QStringLiteral("CorvaneTamSel"));
    const QString path = QDir(folder).filePath(QStringLiteral("tamsel.ico"));

    QFile resource(QStringLiteral(":/TamSel/Assets/tamsel.ico"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray icon = resource.readAll();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == icon.size() && existing.readAll() == icon)
        return QDir::toNativeSeparators(path);
    existing.close();

    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(icon) != icon.size() || !file.commit())
        return {};
    return QDir::toNativeSeparators(path);
}

} // namespace

void Register()
{
    // Compiled everywhere, run where the shell reads the registration.
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    if (!windows)
        return;
    const QString icon = iconFile();
    if (icon.isEmpty())
        Log::warning("The notification icon could not be written; notifications show no icon");
    if (!Platform::registerAppUserModelId(AppUserModelId, DisplayName, icon.toStdString()))
        Log::warning("The application user-model id could not be registered");
}

} // namespace NotificationSender
