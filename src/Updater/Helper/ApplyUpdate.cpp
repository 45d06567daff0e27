#include "ApplyUpdate.h"

#include "InstalledLayout.h"
#include "PackageArchive.h"
#include "PackagesLock.h"
#include "PathText.h"
#include "ProcessControl.h"
#include "ReleaseSwap.h"
#include "UpdateErrors.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace Updater {
namespace {

// The longest wait for the application; after it the installation goes ahead and the renames
// decide.
constexpr auto WaitForApplication = std::chrono::seconds(60);

void setFlag(const char *name)
{
#ifdef _WIN32
    _putenv_s(name, "true");
#else
    ::setenv(name, "true", 1);
#endif
}

enum class Outcome { Installed, Failed };

bool startApplication(const InstalledLayout &layout, const PackageManifest &manifest, const ApplyRequest &request,
                      Outcome outcome, std::ostream &log)
{
    setFlag(RestartedVariable);
    // The program's automatic check would find the same release again and hand it back.
    if (outcome == Outcome::Failed)
        setFlag(UpdateFailedVariable);
    const fs::path program = layout.current / pathFromUtf8(manifest.mainExe);
    if (manifest.mainExe.empty() || !startDetached(program, request.restartArguments, layout.current)) {
        log << "Cannot start " << utf8Text(program) << '\n';
        return false;
    }
    log << "Started " << utf8Text(program) << '\n';
    return true;
}

} // namespace

int applyUpdate(const ApplyRequest &request, const fs::path &root, std::ostream &log)
{
    const auto lock = PackagesLock::tryAcquire(root / "packages");
    if (!lock) {
        log << "Another update is under way (the packages lock is held)\n";
        return 1;
    }
    recoverInterruptedSwap(root, [&log](const std::string &line) { log << line << '\n'; });
    const auto layout = InstalledLayout::forRoot(root);
    if (!layout) {
        log << "Not installed: no current/sq.version under " << utf8Text(root) << '\n';
        return 1;
    }
    if (request.waitPid && !waitForProcessExit(*request.waitPid, WaitForApplication))
        log << "Process " << *request.waitPid << " still runs; installing anyway\n";

    const auto fail = [&](const std::string &reason) {
        log << "Update failed: " << reason << '\n';
        if (request.restart)
            startApplication(*layout, layout->manifest, request, Outcome::Failed, log);
        return 1;
    };

    fs::path packageFile;
    if (request.package) {
        packageFile = *request.package;
    } else if (const auto newest = newestLocalFullPackage(layout->packages)) {
        packageFile = newest->file;
    } else {
        return fail("no package to apply");
    }

    const fs::path staging = newStagingFolder(layout->root);
    std::error_code error;
    PackageManifest manifest;
    try {
        PackageArchive archive(packageFile);
        const auto packageManifest = archive.manifest();
        if (!packageManifest || packageManifest->mainExe.empty())
            throw UpdateError("the package has no usable manifest");
        manifest = *packageManifest;
        archive.extractApplication(staging);
        const fs::path program = staging / pathFromUtf8(manifest.mainExe);
        if (!fs::is_regular_file(program, error))
            throw UpdateError("the package lacks its main program " + manifest.mainExe);
#ifndef _WIN32
        // A package packed on Windows records no permission bits.
        fs::permissions(program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, error);
#endif
    } catch (const std::exception &e) {
        fs::remove_all(staging, error);
        return fail(utf8Text(packageFile) + ": " + e.what());
    }
    log << "Installing " << manifest.id << ' ' << manifest.versionText << " over " << layout->manifest.versionText << '\n';

    const bool swapped = swapInRelease(layout->root, staging, log);
    fs::remove_all(staging, error);
    fs::remove(scratchFolder(layout->root), error); // only when empty
    if (!swapped)
        return fail("the new release could not be moved into place");

    log << "Installed " << manifest.versionText << '\n';
    if (request.restart && !startApplication(*layout, manifest, request, Outcome::Installed, log))
        return 1;
    return 0;
}

} // namespace Updater
