#pragma once

#include "InstalledLayout.h"
#include "ReleaseFeed.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <optional>

namespace Updater {

// The client of one update feed for one installed copy. A feed is a folder on a web host
// holding the index "releases.<channel>.json" and the packages it lists. Used on one thread
// (the UI thread); every network wait resumes there.
class UpdateManager {
public:
    // `feedUrl`: the feed folder. Only https addresses are fetched (http only on the loopback
    // interface, for local testing), so the checksums that vouch for a package come from where
    // the package does. Constructing never fails, not even for a copy that is not installed.
    explicit UpdateManager(const QString &feedUrl,
                           std::optional<InstalledLayout> layout = InstalledLayout::ofThisProcess());

    bool isInstalled() const { return m_layout.has_value(); }
    const std::optional<InstalledLayout> &layout() const { return m_layout; }

    // The newer release the feed offers, or nothing. Throws NotInstalledError before any
    // request when this copy is not installed, UpdateError for anything else.
    QCoro::Task<std::optional<ReleaseAsset>> CheckForUpdatesAsync();

    // Downloads the release's full package into packages/ and verifies its size and checksum,
    // then that it is a readable package of the listed release, before it counts as
    // downloaded; then removes the other packages there. Throws NotInstalledError,
    // ChecksumError or UpdateError.
    QCoro::Task<> DownloadUpdatesAsync(const ReleaseAsset &asset);

    // Starts the update helper on the downloaded package (once more checked to be the listed
    // release), told to wait for this process, install and start the program again; then the
    // caller ends this process. Throws UpdateError when the package is not the listed release,
    // or the helper cannot be started or ends within half a second (it would not be installing).
    QCoro::Task<> StartApplyAndRestart(const ReleaseAsset &asset);

    // The index address with the query the feed host may use to tell clients apart.
    QUrl indexUrl() const;
    // Where a listed package is fetched from.
    QUrl packageUrl(const ReleaseAsset &asset) const;
    // Where a downloaded package is kept.
    std::filesystem::path packagePath(const ReleaseAsset &asset) const;

private:
    void requireInstalled() const;
    QCoro::Task<QByteArray> fetch(QUrl url);

    QUrl m_feedUrl;
    std::optional<InstalledLayout> m_layout;
    QNetworkAccessManager m_network;
};

// Whether the address may be fetched: https, or http to a loopback host.
bool isAllowedUpdateAddress(const QUrl &url);

// Whether `file` has the asset's size and checksum: SHA-256 when the feed lists one, else SHA-1
// (hex compared without regard to case); neither listed fails.
bool matchesChecksum(const std::filesystem::path &file, const ReleaseAsset &asset);

} // namespace Updater
