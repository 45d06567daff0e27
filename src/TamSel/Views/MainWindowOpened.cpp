/*
 * Creates the scan folder first and then its desktop shortcut, logging whatever goes wrong in
 * either step.
 */
#include "MainWindowOpened.h"

#include "Log.h"
#include "Services/ShortcutHelper.h"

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
    // The await sits inside the try, so an exception from the shortcut's coroutine is caught too
    // and never reaches the caller.
    try {
        const QString folder = scanFolderPath();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder " + folder.toStdString());
        co_await ShortcutHelper::CreateFolderShortcutAsync(folder, QStringLiteral("扫描文件夹"));
    } catch (...) {
        Log::error("Failed to create shortcut", std::current_exception());
    }
    co_return;
}

} // namespace MainWindowOpened
