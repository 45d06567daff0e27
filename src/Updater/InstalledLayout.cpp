/*
 * Finds an installed copy's folders, its manifest and its newest downloaded package. A copy counts
 * as installed only when the helper lies in the root and a readable sq.version in the program
 * folder. The layout can be found from the root, as the helper does, or from an executable one
 * folder below it. File system errors give an empty result instead of an exception.
 */
#include "InstalledLayout.h"

#include "PackageArchive.h"
#include "PathText.h"

#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace Updater {
namespace {

std::optional<PackageManifest> readManifestFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return PackageManifest::parse(text.str());
}

bool isDeltaPackage(const fs::path &file)
{
    const std::string stem = utf8Text(file.stem());
    // The extension is already gone, so "App-1.2.0-delta.nupkg" is compared by the last six
    // characters of "App-1.2.0-delta". The size check keeps the subtraction from wrapping on
    // shorter names.
    return stem.size() >= 6 && stem.compare(stem.size() - 6, 6, "-delta") == 0;
}

} // namespace

const char *helperFileName()
{
#ifdef _WIN32
    return "Update.exe";
#else
    return "Update";
#endif
}

std::optional<InstalledLayout> InstalledLayout::forRoot(const fs::path &root)
{
    std::error_code error;
    InstalledLayout layout;
    // Made absolute, so the stored paths stay valid if the working directory changes.
    layout.root = fs::absolute(root, error).lexically_normal();
    layout.current = layout.root / "current";
    layout.packages = layout.root / "packages";
    layout.helper = layout.root / helperFileName();
    if (!fs::is_regular_file(layout.helper, error))
        return std::nullopt;
    auto manifest = readManifestFile(layout.current / "sq.version");
    if (!manifest)
        return std::nullopt;
    layout.manifest = std::move(*manifest);
    return layout;
}

std::optional<InstalledLayout> InstalledLayout::forExecutable(const fs::path &executable)
{
    std::error_code error;
    // For "/opt/App/current/App" the folder is "/opt/App/current" and the root "/opt/App".
    const fs::path folder = fs::absolute(executable, error).lexically_normal().parent_path();
    const fs::path root = folder.parent_path();
    if (root.empty() || !fs::is_regular_file(root / helperFileName(), error))
        return std::nullopt;
    auto manifest = readManifestFile(folder / "sq.version");
    if (!manifest)
        return std::nullopt;
    InstalledLayout layout;
    layout.root = root;
    // The executable's own folder is taken whatever its name, whereas forRoot insists on
    // "current".
    layout.current = folder;
    layout.packages = root / "packages";
    layout.helper = root / helperFileName();
    layout.manifest = std::move(*manifest);
    return layout;
}

std::optional<InstalledLayout> InstalledLayout::ofThisProcess()
{
    const auto executable = currentExecutable();
    return executable ? forExecutable(*executable) : std::nullopt;
}

std::optional<LocalPackage> newestLocalFullPackage(const fs::path &packages)
{
    std::optional<LocalPackage> newest;
    std::error_code error;
    // A missing or unreadable folder sets the error and ends the loop, so the result is simply
    // empty.
    for (fs::directory_iterator it(packages, error), end; !error && it != end; it.increment(error)) {
        const fs::path file = it->path();
        if (file.extension() != ".nupkg" || isDeltaPackage(file) || !it->is_regular_file(error))
            continue;
        auto manifest = readPackageManifest(file);
        // Packages without a readable manifest are passed over. The comparison is strict, so of
        // two equal versions the one met first stays.
        if (manifest && (!newest || manifest->version > newest->manifest.version))
            newest = LocalPackage{file, std::move(*manifest)};
    }
    return newest;
}

std::optional<fs::path> currentExecutable()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        // A path that does not fit is cut off and the returned length equals the buffer size. Only
        // a smaller length is complete; otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < buffer.size())
            return fs::path(buffer.substr(0, length));
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    // On Linux this link points to the running program's file, independent of argv and the working
    // directory.
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return path;
#endif
}

} // namespace Updater
