#include "UpdateManager.h"

#include "PackageArchive.h"
#include "PackagesLock.h"
#include "PathText.h"
#include "PendingUpdate.h"
#include "UpdateErrors.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace Updater {
namespace {

constexpr int MaximumRedirects = 10;
constexpr int StallTimeoutMs = 60 * 1000;
constexpr int LockAttempts = 10;
constexpr auto LockRetryDelay = std::chrono::milliseconds(500);
constexpr auto HelperStartupCheck = std::chrono::milliseconds(500);
constexpr qint64 DownloadBufferBytes = 1024 * 1024;
// A feed index lists one line per release: thousands of releases stay far below this.
constexpr qint64 MaximumIndexBytes = 8 * 1024 * 1024;

QString osName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("win");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("osx");
#else
    return QStringLiteral("linux");
#endif
}

QString architecture()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("x64");
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("x86");
    return cpu;
}

QUrl withSlash(QUrl url)
{
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

// The package's file name as stored: its last segment, without characters that no file name
// may hold.
QString storedFileName(const QString &fileName)
{
    QString name = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    static const QString invalid = QStringLiteral("<>:\"/\\|?*");
    name.removeIf([](QChar c) { return c.unicode() < 32 || invalid.contains(c); });
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw UpdateError("The feed lists a package without a usable file name");
    return name;
}

// Follows a redirect only to an address that may be fetched at all.
void guardRedirects(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isAllowedUpdateAddress(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaximumRedirects);
    request.setTransferTimeout(StallTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TamSel-Updater/1.0"));
    return request;
}

QString failureOf(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->url().toString() + QStringLiteral(": ") + reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        return reply->url().toString() + QStringLiteral(": HTTP status ") + QString::number(status);
    return {};
}

// Hosts that serve only lower-case paths still answer the second try.
QUrl lowerCased(const QUrl &url) { return QUrl(url.toString().toLower()); }

struct DownloadOutcome {
    QString failure; // empty on success
    bool tooLarge = false;
};

// Streams one GET into `file`, hashing as the bytes arrive, and stops as soon as more than
// `declaredSize` bytes have come: a host cannot make us write more than the feed lists.
QCoro::Task<DownloadOutcome> downloadInto(QNetworkAccessManager &network, const QUrl &url, QFile &file,
                                          std::uint64_t declaredSize, QCryptographicHash &sha256,
                                          QCryptographicHash &sha1)
{
    if (!isAllowedUpdateAddress(url))
        co_return DownloadOutcome{QStringLiteral("Refusing to download over an insecure address: ") + url.toString()};
    std::unique_ptr<QNetworkReply> reply(network.get(requestFor(url)));
    // What the network has delivered and nobody has read yet stays small too.
    reply->setReadBufferSize(DownloadBufferBytes);
    guardRedirects(reply.get());
    bool writeFailed = false;
    bool tooLarge = false;
    std::uint64_t received = 0;
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&, raw = reply.get()] {
        if (writeFailed || tooLarge)
            return;
        const QByteArray chunk = raw->readAll();
        received += static_cast<std::uint64_t>(chunk.size());
        if (received > declaredSize) {
            tooLarge = true;
            raw->abort();
            return;
        }
        sha256.addData(chunk);
        sha1.addData(chunk);
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            raw->abort();
        }
    });
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->bytesAvailable() > 0)
        emit reply->readyRead();
    if (tooLarge)
        co_return DownloadOutcome{url.toString() + QStringLiteral(": more than the listed %1 bytes").arg(declaredSize), true};
    if (writeFailed)
        co_return DownloadOutcome{QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString()};
    co_return DownloadOutcome{failureOf(reply.get())};
}

QString hexOf(const fs::path &file, QCryptographicHash::Algorithm algorithm)
{
    QFile in(QString::fromStdU16String(file.u16string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(algorithm);
    hash.addData(&in);
    return QString::fromLatin1(hash.result().toHex());
}

bool hashMatches(const QString &actualHex, const std::string &expected)
{
    return !expected.empty() && actualHex.compare(QString::fromStdString(expected), Qt::CaseInsensitive) == 0;
}

bool checksumMatches(std::uint64_t size, std::uint64_t expectedSize, const QString &sha256Hex, const QString &sha1Hex,
                     const ReleaseAsset &asset)
{
    if (size != expectedSize)
        return false;
    if (!asset.sha256.empty())
        return hashMatches(sha256Hex, asset.sha256);
    return hashMatches(sha1Hex, asset.sha1);
}

// A package whose checksum the feed vouches for can still be one the helper cannot install
// (not a package at all, or another release than listed); handing it over would end the
// program for nothing, and the next run would fetch it again.
void requireListedRelease(const fs::path &file, const ReleaseAsset &asset)
{
    const auto manifest = readPackageManifest(file);
    if (!manifest)
        throw UpdateError("The package " + asset.fileName + " is not a readable release package");
    if (manifest->version != asset.version)
        throw UpdateError("The package " + asset.fileName + " holds release " + manifest->versionText
                          + ", not the listed " + asset.versionText);
}

QCoro::Task<std::unique_ptr<PackagesLock>> acquireLock(const fs::path &packages)
{
    for (int attempt = 1;; ++attempt) {
        if (auto lock = PackagesLock::tryAcquire(packages))
            co_return lock;
        if (attempt >= LockAttempts)
            throw UpdateError("Another update is under way (the packages lock is held)");
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(LockRetryDelay);
        co_await qCoro(&timer).waitForTimeout();
    }
}

} // namespace

bool isAllowedUpdateAddress(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool matchesChecksum(const fs::path &file, const ReleaseAsset &asset)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        return false;
    return checksumMatches(size, asset.size, asset.sha256.empty() ? QString() : hexOf(file, QCryptographicHash::Sha256),
                           asset.sha256.empty() ? hexOf(file, QCryptographicHash::Sha1) : QString(), asset);
}

UpdateManager::UpdateManager(const QString &feedUrl, std::optional<InstalledLayout> layout)
    : m_feedUrl(feedUrl), m_layout(std::move(layout))
{
}

void UpdateManager::requireInstalled() const
{
    if (!m_layout)
        throw NotInstalledError();
}

QUrl UpdateManager::indexUrl() const
{
    const QString channel = m_layout && !m_layout->manifest.channel.empty()
                                ? QString::fromStdString(m_layout->manifest.channel)
                                : osName();
    QUrl url = withSlash(m_feedUrl);
    url.setPath(url.path() + QStringLiteral("releases.%1.json").arg(channel));
    QUrlQuery query(url);
    const auto set = [&query](const QString &key, const QString &value) {
        query.removeAllQueryItems(key);
        query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    };
    set(QStringLiteral("arch"), architecture());
    set(QStringLiteral("os"), osName());
    set(QStringLiteral("rid"), osName() + QLatin1Char('-') + architecture());
    if (m_layout) {
        if (const auto local = newestLocalFullPackage(m_layout->packages)) {
            set(QStringLiteral("id"), QString::fromStdString(local->manifest.id));
            set(QStringLiteral("localVersion"), QString::fromStdString(local->manifest.versionText));
        }
    }
    url.setQuery(query);
    return url;
}

QUrl UpdateManager::packageUrl(const ReleaseAsset &asset) const
{
    const QString fileName = QString::fromStdString(asset.fileName);
    if (fileName.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || fileName.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QUrl(fileName);
    QUrl url = withSlash(m_feedUrl);
    url.setPath(url.path() + fileName);
    return url;
}

fs::path UpdateManager::packagePath(const ReleaseAsset &asset) const
{
    requireInstalled();
    return m_layout->packages / pathFromUtf8(storedFileName(QString::fromStdString(asset.fileName)).toStdString());
}

QCoro::Task<QByteArray> UpdateManager::fetch(QUrl url)
{
    if (!isAllowedUpdateAddress(url))
        throw UpdateError("Refusing to fetch the feed over an insecure address: " + url.toString().toStdString());
    QString firstFailure;
    for (const QUrl &attempt : {url, lowerCased(url)}) {
        std::unique_ptr<QNetworkReply> reply(m_network.get(requestFor(attempt)));
        reply->setReadBufferSize(DownloadBufferBytes);
        guardRedirects(reply.get());
        // Read as it arrives and cut off past the bound: a host cannot make the index fill memory.
        QByteArray body;
        bool tooLarge = false;
        const auto take = [&, raw = reply.get()] {
            if (tooLarge)
                return;
            body += raw->readAll();
            if (body.size() > MaximumIndexBytes) {
                tooLarge = true;
                body.clear();
                raw->abort();
            }
        };
        QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), take);
        co_await qCoro(reply.get()).waitForFinished();
        take();
        if (tooLarge)
            throw UpdateError(attempt.toString().toStdString() + ": the feed index is larger than "
                              + std::to_string(MaximumIndexBytes) + " bytes");
        const QString failure = failureOf(reply.get());
        if (failure.isEmpty())
            co_return body;
        if (firstFailure.isEmpty())
            firstFailure = failure;
    }
    throw UpdateError(firstFailure.toStdString());
}

QCoro::Task<std::optional<ReleaseAsset>> UpdateManager::CheckForUpdatesAsync()
{
    requireInstalled();
    const QUrl address = indexUrl();
    const QByteArray index = co_await fetch(address);
    const auto assets = parseReleaseFeed(std::string_view(index.constData(), static_cast<std::size_t>(index.size())));
    co_return chooseUpdate(m_layout->manifest.version, assets);
}

QCoro::Task<> UpdateManager::DownloadUpdatesAsync(const ReleaseAsset &asset)
{
    requireInstalled();
    const fs::path target = packagePath(asset);
    const auto lock = co_await acquireLock(m_layout->packages);
    fs::path partial = target;
    partial += ".partial";
    std::error_code error;

    // A package left by an earlier run is fetched again rather than trusted unchecked.
    fs::remove(target, error);
    fs::remove(partial, error);

    QString firstFailure;
    bool downloaded = false;
    const QUrl url = packageUrl(asset);
    for (const QUrl &attempt : {url, lowerCased(url)}) {
        QFile file(QString::fromStdU16String(partial.u16string()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UpdateError("Cannot write " + utf8Text(partial));
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        QCryptographicHash sha1(QCryptographicHash::Sha1);
        const DownloadOutcome outcome = co_await downloadInto(m_network, attempt, file, asset.size, sha256, sha1);
        const QString &failure = outcome.failure;
        const auto written = static_cast<std::uint64_t>(file.size());
        file.close();
        if (outcome.tooLarge) {
            fs::remove(partial, error);
            throw ChecksumError("The downloaded package " + asset.fileName + " is larger than the feed lists: "
                                + failure.toStdString());
        }
        if (!failure.isEmpty()) {
            if (firstFailure.isEmpty())
                firstFailure = failure;
            continue;
        }
        if (!checksumMatches(written, asset.size, QString::fromLatin1(sha256.result().toHex()),
                             QString::fromLatin1(sha1.result().toHex()), asset)) {
            fs::remove(partial, error);
            throw ChecksumError("The downloaded package " + asset.fileName + " does not match the feed's size and checksum");
        }
        downloaded = true;
        break;
    }
    if (!downloaded) {
        fs::remove(partial, error);
        throw UpdateError(firstFailure.toStdString());
    }
    try {
        requireListedRelease(partial, asset);
    } catch (const UpdateError &) {
        fs::remove(partial, error);
        throw;
    }
    fs::rename(partial, target, error);
    if (error)
        throw UpdateError("Cannot keep the package " + utf8Text(target) + ": " + error.message());

#ifdef Q_OS_WIN
    // A release may bring a newer update helper; it replaces the installed one now, while no
    // helper runs. The old one still works if this fails.
    try {
        PackageArchive archive(target);
        archive.extractEntry("lib/app/Squirrel.exe", m_layout->helper);
    } catch (const UpdateError &) {
    }
#endif

    for (fs::directory_iterator it(m_layout->packages, error), end; !error && it != end; it.increment(error)) {
        const fs::path file = it->path();
        const auto extension = file.extension();
        std::error_code removeError;
        if ((extension == ".nupkg" || extension == ".partial") && file != target)
            fs::remove(file, removeError);
    }
}

QCoro::Task<> UpdateManager::StartApplyAndRestart(const ReleaseAsset &asset)
{
    requireInstalled();
    requireListedRelease(packagePath(asset), asset);
    const ProcessId helper = startUpdateHelper(*m_layout, packagePath(asset), {});
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(HelperStartupCheck);
    co_await qCoro(&timer).waitForTimeout();
    if (!isProcessRunning(helper))
        throw UpdateError("The update helper exited too soon");
}

} // namespace Updater
