#pragma once

#include "Client/PluginEvents.h"

#include <QString>

// Raised by the scan-file plug-in when a pushed file has arrived.
struct FileReceivedPluginEventArgs : Dmtp::PluginEventArgs {
    QString FileName = QStringLiteral("");
};
