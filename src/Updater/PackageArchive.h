#pragma once

#include "PackageManifest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Updater {

// A release package: a zip file holding the manifest ("<id>.nuspec" at the root) and the
// application files under "lib/app/". Read-only; every entry read is checked against its
// CRC-32, so a damaged package fails instead of yielding wrong bytes. Entries are streamed to
// disk, and all that is read from one package together stays below 20 times the package's
// size (what the feed declared for it), so a zip bomb fails instead of filling memory or disk.
class PackageArchive {
public:
    // Throws UpdateError when the file is not a readable zip.
    explicit PackageArchive(const std::filesystem::path &file);
    ~PackageArchive();
    PackageArchive(const PackageArchive &) = delete;
    PackageArchive &operator=(const PackageArchive &) = delete;

    const std::vector<std::string> &entryNames() const { return m_names; }

    // The entry's bytes, or nothing when there is no such entry. For small entries only: throws
    // UpdateError beyond 1 MiB, and when the entry cannot be read or fails its CRC.
    std::optional<std::string> read(const std::string &name);

    // The root manifest, or nothing when it is missing or unreadable.
    std::optional<PackageManifest> manifest();

    // Writes the application files into `folder` (made if missing) as the installed current/
    // folder holds them: the root manifest as "sq.version", then "lib/<folder>/" stripped from
    // every entry beneath it, except the package's own updater ("Squirrel.exe") and launcher
    // stubs; links (".__symlink" entries holding a relative target) come last, each made only
    // when its target, resolved on disk through the links before it, exists inside `folder`.
    // Entry names that would land outside `folder` are refused. Throws UpdateError on any
    // failure.
    void extractApplication(const std::filesystem::path &folder);

    // Writes one entry to `target`, replacing it whole once the entry is read; false when there
    // is no such entry. Throws UpdateError on failure, leaving `target` as it was.
    bool extractEntry(const std::string &name, const std::filesystem::path &target);

private:
    std::optional<std::size_t> indexOf(const std::string &name) const;
    // Streams the entry's bytes to `sink`, counted against the unpack budget.
    void readEntry(std::size_t index, const std::function<void(const char *, std::size_t)> &sink);
    void writeEntry(std::size_t index, const std::filesystem::path &target);

    void *m_zip = nullptr;
    std::filesystem::path m_file;
    std::vector<std::string> m_names;
    struct Position {
        std::uint64_t directoryOffset = 0;
        std::uint64_t index = 0;
    };
    std::vector<Position> m_positions; // where each entry's directory record is

    std::vector<unsigned long> m_modes;
    std::uint64_t m_unpackBudget = 0;
};

// The package's manifest, or nothing when the file is not a readable package.
std::optional<PackageManifest> readPackageManifest(const std::filesystem::path &file);

} // namespace Updater
