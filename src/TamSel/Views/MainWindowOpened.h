#pragma once

#include <QCoroTask>
#include <QString>

// What the main window does once it has opened: make sure the scan folder Documents/TamSel
// and its desktop shortcut "扫描文件夹" exist. A failure is only logged ("Failed to create
// shortcut"); the window works on.
namespace MainWindowOpened {

QString scanFolderPath();
QCoro::Task<> ensureScanFolderAndShortcut();

} // namespace MainWindowOpened
