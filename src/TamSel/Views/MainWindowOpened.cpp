#include "MainWindowOpened.h"

#include "Log.h"

#include <Platform.h>

#include <QDir>

#include <stdexcept>

namespace MainWindowOpened {

QString scanFolderPath()
{
    const QString documents =
        QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::Documents));
    return QDir(documents).filePath(QStringLiteral("TamSel"));
}

QCoro::Task<> ensureScanFolderAndShortcut()
{
    try {
        const QString folder = scanFolderPath();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder " + folder.toStdString());
        // The desktop shortcut "扫描文件夹" joins here with the shortcut service.
    } catch (...) {
        Log::error("Failed to create shortcut", std::current_exception());
    }
    co_return;
}

} // namespace MainWindowOpened
