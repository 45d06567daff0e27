#include "UpdateSession.h"

#include "BuildSettings.h"
#include "UpdateErrors.h"
#include "UpdateManager.h"

#include <QCoreApplication>

namespace {

class FeedUpdateSession final : public UpdateSession {
public:
    explicit FeedUpdateSession(const QString &feed) : m_manager(feed) {}

    QCoro::Task<std::optional<QString>> CheckForUpdatesAsync() override
    {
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
        co_await m_manager.StartApplyAndRestart(*m_release);
        // The helper waits for this process to end before it replaces the program.
        QCoreApplication::exit(0);
    }

private:
    Updater::UpdateManager m_manager;
    std::optional<Updater::ReleaseAsset> m_release;
};

} // namespace

UpdateSessionFactory feedUpdateSessions()
{
    return [] {
        const QString feed = QString::fromUtf8(BuildSettings::UpdateFeedOrigin) + QStringLiteral("/client/app/tamsel/win");
        return std::make_unique<FeedUpdateSession>(feed);
    };
}
