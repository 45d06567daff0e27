/*
 * Runs a manual update against the feed by keeping one update manager and the release it last
 * found. The check stores that release, and the download and apply steps both read it, so each
 * throws until a check has found one. Applying ends with the exit callback, taken from the same
 * options as the manager's feed and layout.
 */
#include "UpdateSession.h"

#include "Services/UpdateCheck.h"
#include "UpdateErrors.h"
#include "UpdateManager.h"

namespace {

class FeedUpdateSession final : public UpdateSession {
public:
    explicit FeedUpdateSession(UpdateCheck::Options options)
        : m_manager(options.feedAddress, options.layout), m_exitProcess(std::move(options.exitProcess))
    {
    }

    QCoro::Task<std::optional<QString>> CheckForUpdatesAsync() override
    {
        // A repeated check replaces the stored release, even with nothing.
        m_release = co_await m_manager.CheckForUpdatesAsync();
        if (!m_release)
            co_return std::nullopt;
        co_return QString::fromStdString(m_release->describe());
    }

    QCoro::Task<> DownloadUpdatesAsync() override
    {
        if (!m_release)
            throw Updater::UpdateError("no release to download");
        co_await m_manager.DownloadUpdatesAsync(*m_release);
    }

    QCoro::Task<> ApplyUpdatesAndRestart() override
    {
        if (!m_release)
            throw Updater::UpdateError("no release to apply");
        // If this throws, the exit below is not reached and the program keeps running.
        co_await m_manager.StartApplyAndRestart(*m_release);
        // The helper waits for this process to end before it replaces the program.
        m_exitProcess(0);
    }

private:
    Updater::UpdateManager m_manager;
    std::function<void(int)> m_exitProcess;
    std::optional<Updater::ReleaseAsset> m_release;
};

} // namespace

UpdateSessionFactory feedUpdateSessions()
{
    // The same feed, installed copy and way of ending as the automatic check.
    return [] { return std::make_unique<FeedUpdateSession>(UpdateCheck::DefaultOptions()); };
}
