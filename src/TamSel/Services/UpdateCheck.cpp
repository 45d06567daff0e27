#include "UpdateCheck.h"

#include "BuildSettings.h"
#include "Log.h"
#include "PendingUpdate.h"
#include "UpdateErrors.h"
#include "UpdateManager.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace UpdateCheck {

QString FeedAddress()
{
    QString origin = QString::fromUtf8(BuildSettings::UpdateFeedOrigin);
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QStringLiteral("/client/app/tamsel/win");
}

Options DefaultOptions()
{
    return {FeedAddress(), Updater::InstalledLayout::ofThisProcess(),
            [](int exitCode) {
                spdlog::default_logger()->flush();
                std::_Exit(exitCode);
            },
            Updater::startedAfterFailedUpdate()};
}

QCoro::Task<> CheckForUpdatesAsync() { return CheckForUpdatesAsync(DefaultOptions()); }

QCoro::Task<> CheckForUpdatesAsync(Options options)
{
    if (options.afterFailedUpdate) {
        Log::info("The update check is skipped: the last update could not be installed");
        co_return;
    }
    try {
        Updater::UpdateManager manager(options.feedAddress, options.layout);
        const auto newVersion = co_await manager.CheckForUpdatesAsync();
        if (!newVersion) {
            Log::info("newVersion is null");
            co_return;
        }
        co_await manager.DownloadUpdatesAsync(*newVersion);
        Log::info("newVersion download completed");
        co_await manager.StartApplyAndRestart(*newVersion);
        options.exitProcess(0);
    } catch (const Updater::NotInstalledError &) {
        Log::error("App This is not an installed version", std::current_exception());
    } catch (...) {
        Log::error("App failed to update", std::current_exception());
    }
}

} // namespace UpdateCheck
