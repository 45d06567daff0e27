// Stands in for the installed application with the whole update road: the start-up hook, then,
// when started with a feed address (its first argument, or UPDATE_ROAD_FEED in the environment,
// which the programs it starts inherit, so every run checks as the application's does), the
// check, the download and the hand-over to the update helper; a run the helper started after a
// failed install skips the check, as the application does. Appends "<release>|<restarted>" to
// ../report.txt at start and "<outcome>" lines after.

#include "InstalledLayout.h"
#include "PendingUpdate.h"
#include "UpdateManager.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdlib>
#include <fstream>

namespace {

void report(const std::string &line)
{
    const auto executable = Updater::currentExecutable();
    std::ofstream(executable->parent_path().parent_path() / "report.txt", std::ios::app | std::ios::binary) << line << '\n';
}

QCoro::Task<> update(QString feed)
{
    try {
        Updater::UpdateManager manager(feed);
        const auto release = co_await manager.CheckForUpdatesAsync();
        if (!release) {
            report("none");
        } else {
            co_await manager.DownloadUpdatesAsync(*release);
            co_await manager.StartApplyAndRestart(*release);
            std::_Exit(0);
        }
    } catch (const std::exception &e) {
        report(std::string("failed: ") + e.what());
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    const char *restarted = std::getenv("VELOPACK_RESTART");
    const auto layout = Updater::InstalledLayout::ofThisProcess();
    report((layout ? layout->manifest.versionText : "not installed") + "|" + (restarted ? restarted : "-"));
    if (const auto exitCode = Updater::runPendingUpdate({argv + 1, argv + argc}))
        return *exitCode;
    const QString feed = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("UPDATE_ROAD_FEED");
    if (feed.isEmpty())
        return 0;
    if (Updater::startedAfterFailedUpdate()) {
        report("skipped");
        return 0;
    }
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, [feed] { update(feed); });
    return application.exec();
}
