#pragma once

#include <QString>

#include <functional>

// How a file name sent by a print host becomes a file in the scan folder.
namespace ScanFileNames {

// The last component after any "\" or "/" of the sent name; empty when nothing usable is
// left ("", "." or ".."), so a drive, a folder or a ".." part never survives.
QString bareName(const QString &sentName);

// `name` itself when it is free, otherwise "name (1).ext", "name (2).ext", …: an earlier
// scan is never replaced. `taken` tells whether a candidate is in use.
QString freeName(const QString &name, const std::function<bool(const QString &)> &taken);

} // namespace ScanFileNames
