#include "PendingUpdate.h"

#include "ApplyCommandLine.h"
#include "PackageArchive.h"
#include "PackagesLock.h"
#include "PathText.h"
#include "UpdateErrors.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace Updater {
namespace {

bool updateFailed = false;

// Whether the variable was set (to anything but blanks); it is removed either way, so programs
// this one starts do not inherit it.
bool takeFlag(const char *name)
{
    const char *value = std::getenv(name);
    const bool set = value && std::string(value).find_first_not_of(" \t") != std::string::npos;
#ifdef _WIN32
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
    return set;
}

void removeOtherPackages(const InstalledLayout &layout, const std::optional<LocalPackage> &newest)
{
    std::error_code error;
    for (fs::directory_iterator it(layout.packages, error), end; !error && it != end; it.increment(error)) {
        const fs::path file = it->path();
        if (file.extension() != ".nupkg")
            continue;
        const std::string stem = utf8Text(file.stem());
        const bool delta = stem.size() >= 6 && stem.compare(stem.size() - 6, 6, "-delta") == 0;
        const auto manifest = delta ? std::nullopt : readPackageManifest(file);
        const bool keep = manifest
                          && (manifest->version == layout.manifest.version
                              || (newest && manifest->version == newest->manifest.version));
        std::error_code removeError;
        if (!keep)
            fs::remove(file, removeError);
    }
}

} // namespace

bool startedAfterFailedUpdate() { return updateFailed; }

ProcessId startUpdateHelper(const InstalledLayout &layout, const fs::path &package,
                            const std::vector<std::string> &restartArguments)
{
    ApplyRequest request;
    std::error_code error;
    if (fs::is_regular_file(package, error))
        request.package = package;
    request.waitPid = currentProcessId();
    request.restartArguments = restartArguments;
    const auto pid = startDetached(layout.helper, request.toArguments(), layout.root);
    if (!pid)
        throw UpdateError("Cannot start the update helper " + utf8Text(layout.helper));
    return *pid;
}

std::optional<int> runPendingUpdate(const std::vector<std::string> &arguments, const LogLine &log)
{
    const auto layout = InstalledLayout::ofThisProcess();
    if (!layout)
        return std::nullopt;
    return runPendingUpdate(*layout, arguments, log);
}

std::optional<int> runPendingUpdate(const InstalledLayout &layout, const std::vector<std::string> &arguments,
                                    const LogLine &log)
{
    takeFlag("VELOPACK_FIRSTRUN");
    const bool restarted = takeFlag(RestartedVariable);
    updateFailed = takeFlag(UpdateFailedVariable) && restarted;
    std::error_code error;
    if (fs::exists(scratchFolder(layout.root), error)) {
        if (const auto lock = PackagesLock::tryAcquire(layout.packages))
            recoverInterruptedSwap(layout.root, log);
    }
    const auto newest = newestLocalFullPackage(layout.packages);
    if (newest && newest->manifest.version > layout.manifest.version) {
        if (restarted) {
            // Just installed and still older than the waiting package: do not loop on it.
            if (log)
                log("A pending update to " + newest->manifest.versionText + " was not applied after a restart");
        } else {
            try {
                startUpdateHelper(layout, newest->file, arguments);
                if (log)
                    log("Applying the pending update to " + newest->manifest.versionText);
                return 0;
            } catch (const UpdateError &e) {
                if (log)
                    log(e.what());
            }
        }
    }
    removeOtherPackages(layout, newest);
    return std::nullopt;
}

} // namespace Updater
