#pragma once

#include "InstalledLayout.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// The silent update check of a first instance: when the feed offers a newer release, download
// it, hand it to the update helper and end the process, which the helper starts again once the
// release is installed. It shows nothing and only writes to the log.
namespace UpdateCheck {

// The feed of this program: the feed host of the build settings, "/client/app/tamsel/win".
QString FeedAddress();

struct Options {
    QString feedAddress;
    // The installed copy this process belongs to; nothing for a run from a build folder.
    std::optional<Updater::InstalledLayout> layout;
    // Ends the process with the given exit code.
    std::function<void(int)> exitProcess;
    // This run was started by the update helper after it could not install a release: the
    // check is skipped, so that release is not fetched and handed over again.
    bool afterFailedUpdate = false;
};

// The feed above, the layout of the running program, an immediate end of the process with the
// log flushed (the UI is not shut down in order), and what the start-up hook learnt about the
// last update.
Options DefaultOptions();

// Never fails: every failure is written to the log at Error ("App This is not an installed
// version" for a copy not installed through the installer, "App failed to update" for any
// other) and the program runs on.
QCoro::Task<> CheckForUpdatesAsync();
QCoro::Task<> CheckForUpdatesAsync(Options options);

} // namespace UpdateCheck
