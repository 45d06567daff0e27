#pragma once

#include "PackageManifest.h"

#include <filesystem>
#include <optional>

namespace Updater {

// Where an installed copy lives:
//   <root>/Update.exe        the update helper ("Update" outside Windows)
//   <root>/current/          the application, with its manifest "sq.version"
//   <root>/packages/         downloaded release packages, the lock file, scratch folders
struct InstalledLayout {
    std::filesystem::path root;
    std::filesystem::path current;
    std::filesystem::path packages;
    std::filesystem::path helper;
    PackageManifest manifest;

    // The layout the executable at `executable` belongs to: installed when the helper sits in
    // the parent of the executable's folder and that folder holds a parsable manifest.
    static std::optional<InstalledLayout> forExecutable(const std::filesystem::path &executable);
    // The layout rooted at `root` (the helper's own view), with the same requirements.
    static std::optional<InstalledLayout> forRoot(const std::filesystem::path &root);
    // The layout of the running program, or nothing when it is not installed.
    static std::optional<InstalledLayout> ofThisProcess();
};

// The helper's file name in the root folder.
const char *helperFileName();

// The newest full package in `packages` by its manifest's version, or nothing.
struct LocalPackage {
    std::filesystem::path file;
    PackageManifest manifest;
};
std::optional<LocalPackage> newestLocalFullPackage(const std::filesystem::path &packages);

// This process's executable, also without a Qt application object.
std::optional<std::filesystem::path> currentExecutable();

} // namespace Updater
