#pragma once

#include <QString>

#include <functional>

// How a file name sent by a print host becomes a file in the scan folder.
namespace ScanFileNames {

// Longest name kept, in UTF-8 bytes: room is left for " (n)" and the transfer's temporary
// suffix within the 255 that every supported file system holds.
inline constexpr qsizetype MaxNameBytes = 200;

// The last component after any "\" or "/" of the sent name, made a name that every
// supported file system holds, the same on every platform: control characters (NUL among
// them) dropped, the characters Windows forbids (< > : " | ? *) made "_", trailing dots and
// spaces stripped, a Windows device name (CON, NUL, COM1, LPT1.txt, ...) prefixed with "_",
// and cut to MaxNameBytes. Empty when nothing usable is left, so a drive, a folder or a ".."
// part never survives.
QString bareName(const QString &sentName);

// `name` itself when it is free, otherwise "name (1).ext", "name (2).ext", …: an earlier
// scan is never replaced. `taken` tells whether a candidate is in use.
QString freeName(const QString &name, const std::function<bool(const QString &)> &taken);

} // namespace ScanFileNames
