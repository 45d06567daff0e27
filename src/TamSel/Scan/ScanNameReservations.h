#pragma once

#include <QString>

#include <functional>
#include <memory>

// Names chosen for scans that are still arriving, shared by every link of the process: two
// links that receive the same name at the same moment would otherwise both find it free
// and write one temporary file.
namespace ScanNameReservations {

// Released when the last copy goes; the transfer keeps one until it ends.
using Hold = std::shared_ptr<void>;

struct Reserved {
    QString path;
    Hold hold;
};

// Under one lock: the first of `bare`, "bare (1)", ... in `folder` that `onDisk` does not
// report and no other transfer holds, reserved until the returned hold is released.
Reserved reserveFree(const QString &folder, const QString &bare, const std::function<bool(const QString &path)> &onDisk);

} // namespace ScanNameReservations
