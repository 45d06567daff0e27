#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One run of the manual update check as the settings page drives it: check, download, then
// hand over to the updater and end the process. A new session (a new update manager on the
// feed) is made for every run. A copy the updater did not install fails with
// Updater::NotInstalledError; every other failure is some other exception.
class UpdateSession {
public:
    virtual ~UpdateSession() = default;
    // The text form of the newer release, or nothing when there is none.
    virtual QCoro::Task<std::optional<QString>> CheckForUpdatesAsync() = 0;
    // Downloads the release the check found.
    virtual QCoro::Task<> DownloadUpdatesAsync() = 0;
    // Has the updater wait for this process, apply the release and start the program again,
    // then ends this process with exit code 0.
    virtual QCoro::Task<> ApplyUpdatesAndRestart() = 0;
};

using UpdateSessionFactory = std::function<std::unique_ptr<UpdateSession>()>;

// Sessions on this program's update feed (the Windows feed of the build settings).
UpdateSessionFactory feedUpdateSessions();
