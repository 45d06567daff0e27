#include "PackageArchive.h"

#include "PathText.h"
#include "UpdateErrors.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Updater {
namespace {

constexpr std::string_view SymlinkSuffix = ".__symlink";

// A package unpacks to at most this many times its own size, whatever its entries' headers
// claim: a release's files shrink to a third or so, a zip bomb to a thousandth.
constexpr std::uint64_t MaximumExpansion = 20;
// What is read into memory (the manifest, a link's target) is small.
constexpr std::size_t MaximumReadBytes = 1024 * 1024;

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// minizip's own file functions take narrow paths, which on Windows are not Unicode: open the
// file ourselves from a filesystem path.
voidpf ZCALLBACK openFile(voidpf, const void *filename, int)
{
    const auto &path = *static_cast<const fs::path *>(filename);
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE *>(stream)));
}

uLong ZCALLBACK writeFile(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream)
{
#ifdef _WIN32
    return static_cast<ZPOS64_T>(_ftelli64(static_cast<std::FILE *>(stream)));
#else
    return static_cast<ZPOS64_T>(ftello(static_cast<std::FILE *>(stream)));
#endif
}

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
#ifdef _WIN32
    return _fseeki64(static_cast<std::FILE *>(stream), static_cast<__int64>(offset), whence) == 0 ? 0 : -1;
#else
    return fseeko(static_cast<std::FILE *>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
#endif
}

int ZCALLBACK closeFile(voidpf, voidpf stream) { return std::fclose(static_cast<std::FILE *>(stream)); }

int ZCALLBACK errorFile(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE *>(stream)); }

fs::path utf8Path(std::string_view text) { return pathFromUtf8(text); }

// The relative path an entry name stands for, or nothing when it is absolute or climbs out.
std::optional<fs::path> safeRelativePath(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return std::nullopt;
    const fs::path path = utf8Path(name).lexically_normal();
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return std::nullopt;
    for (const auto &part : path) {
        if (part == "..")
            return std::nullopt;
    }
    return path;
}

// "lib/<one folder>/rest" → "rest"; nothing for entries outside lib/.
std::optional<std::string> applicationRelativeName(const std::string &name)
{
    if (name.rfind("lib/", 0) != 0)
        return std::nullopt;
    const auto slash = name.find('/', 4);
    if (slash == std::string::npos || slash == 4)
        return std::nullopt;
    return name.substr(slash + 1);
}

bool isWithin(const fs::path &path, const fs::path &folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Links are made against what is on disk, not against their text: a link's target is
// resolved through the links made before it ("s -> ./", then "up -> s/s/s/../../.." reads
// harmless as text and leaves the folder on disk). A link is made only when its target exists
// and resolves inside the folder; as links only add names and never replace one, every link
// made keeps resolving where it did. Links to links come out right in any entry order: each
// round makes those whose target is there, and what is left when a round makes none (links
// to nothing, cycles) is refused.
void makeLinks(const fs::path &folder, std::vector<std::pair<fs::path, std::string>> pending)
{
    std::error_code baseError;
    const fs::path base = fs::canonical(folder, baseError);
    if (baseError)
        throw UpdateError("Cannot resolve " + utf8Text(folder) + ": " + baseError.message());
    while (!pending.empty()) {
        std::vector<std::pair<fs::path, std::string>> later;
        for (auto &[link, target] : pending) {
            std::error_code error;
            // The lexical check refuses the plain cases before anything touches the disk.
            if (!safeRelativePath((link.parent_path() / utf8Path(target)).generic_string()))
                throw UpdateError("Package link outside the application folder: " + utf8Text(link));
            const fs::path at = link.has_parent_path() ? fs::weakly_canonical(base / link.parent_path(), error) : base;
            if (error || !isWithin(at, base))
                throw UpdateError("Package link outside the application folder: " + utf8Text(link));
            const bool toFolder = !target.empty() && target.back() == '/';
            const fs::path linkTarget = utf8Path(toFolder ? target.substr(0, target.size() - 1) : target);
            const fs::path resolved = fs::canonical(at / linkTarget, error);
            if (error) {
                later.emplace_back(std::move(link), std::move(target));
                continue;
            }
            if (!isWithin(resolved, base))
                throw UpdateError("Package link outside the application folder: " + utf8Text(link));
            fs::create_directories(at, error);
            if (toFolder)
                fs::create_directory_symlink(linkTarget, at / link.filename(), error);
            else
                fs::create_symlink(linkTarget, at / link.filename(), error);
            if (error)
                throw UpdateError("Cannot make link " + utf8Text(link) + ": " + error.message());
        }
        if (later.size() == pending.size())
            throw UpdateError("Package link to nothing in the application folder: " + utf8Text(later.front().first));
        pending = std::move(later);
    }
}

} // namespace

PackageArchive::PackageArchive(const fs::path &file) : m_file(file)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeFile;
    functions.ztell64_file = tellFile;
    functions.zseek64_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = errorFile;
    std::error_code sizeError;
    m_unpackBudget = fs::file_size(file, sizeError) * MaximumExpansion;
    if (sizeError)
        throw UpdateError("Not a readable package: " + utf8Text(file));
    m_zip = unzOpen2_64(&m_file, &functions);
    if (!m_zip)
        throw UpdateError("Not a readable package: " + utf8Text(file));
    for (int status = unzGoToFirstFile(m_zip); status == UNZ_OK; status = unzGoToNextFile(m_zip)) {
        // The name is as long as the entry's header says (up to 64 KiB), never cut to a buffer.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw UpdateError("Damaged package directory: " + utf8Text(file));
        std::string name(info.size_filename, '\0');
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(m_zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK
            || unzGetFilePos64(m_zip, &position) != UNZ_OK)
            throw UpdateError("Damaged package directory: " + utf8Text(file));
        if (name.find('\0') != std::string::npos)
            throw UpdateError("Package entry name with a NUL character: " + utf8Text(file));
        m_names.push_back(std::move(name));
        m_positions.push_back({position.pos_in_zip_directory, position.num_of_file});
        // Unix permission bits, when the packer recorded them.
        m_modes.push_back((info.version >> 8) == 3 ? (info.external_fa >> 16) & 07777 : 0);
    }
}

PackageArchive::~PackageArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

std::optional<std::size_t> PackageArchive::indexOf(const std::string &name) const
{
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found == m_names.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_names.begin());
}

void PackageArchive::readEntry(std::size_t index, const std::function<void(const char *, std::size_t)> &sink)
{
    // Found by its place in the directory: minizip's own look-up by name stops at 255 bytes.
    const std::string &name = m_names[index];
    unz64_file_pos position{m_positions[index].directoryOffset, m_positions[index].index};
    if (unzGoToFilePos64(m_zip, &position) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw UpdateError("Cannot open package entry " + name);
    char buffer[64 * 1024];
    int count = 0;
    try {
        while ((count = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            const auto size = static_cast<std::size_t>(count);
            if (size > m_unpackBudget)
                throw UpdateError("The package unpacks to more than " + std::to_string(MaximumExpansion)
                                  + " times its size: " + utf8Text(m_file));
            m_unpackBudget -= size;
            sink(buffer, size);
        }
    } catch (...) {
        unzCloseCurrentFile(m_zip);
        throw;
    }
    const int closed = unzCloseCurrentFile(m_zip);
    if (count < 0 || closed != UNZ_OK)
        throw UpdateError("Damaged package entry " + name);
}

void PackageArchive::writeEntry(std::size_t index, const fs::path &target)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        throw UpdateError("Cannot write " + utf8Text(target));
    readEntry(index, [&](const char *bytes, std::size_t size) {
        if (!out.write(bytes, static_cast<std::streamsize>(size)))
            throw UpdateError("Cannot write " + utf8Text(target));
    });
    out.close();
    if (!out)
        throw UpdateError("Cannot write " + utf8Text(target));
}

std::optional<std::string> PackageArchive::read(const std::string &name)
{
    const auto index = indexOf(name);
    if (!index)
        return std::nullopt;
    std::string bytes;
    readEntry(*index, [&](const char *chunk, std::size_t size) {
        if (bytes.size() + size > MaximumReadBytes)
            throw UpdateError("Package entry " + name + " is too large");
        bytes.append(chunk, size);
    });
    return bytes;
}

std::optional<PackageManifest> PackageArchive::manifest()
{
    for (const auto &name : m_names) {
        if (name.find('/') == std::string::npos && endsWith(name, ".nuspec")) {
            const auto text = read(name);
            return text ? PackageManifest::parse(*text) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool PackageArchive::extractEntry(const std::string &name, const fs::path &target)
{
    const auto index = indexOf(name);
    if (!index)
        return false;
    // Written beside the target and moved over it whole: the target may be a file in use.
    fs::path partial = target;
    partial += ".partial";
    std::error_code error;
    try {
        writeEntry(*index, partial);
    } catch (const UpdateError &) {
        fs::remove(partial, error);
        throw;
    }
    fs::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw UpdateError("Cannot replace " + utf8Text(target) + ": " + error.message());
    }
    return true;
}

void PackageArchive::extractApplication(const fs::path &folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw UpdateError("Cannot make " + utf8Text(folder) + ": " + error.message());

    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i].find('/') == std::string::npos && endsWith(m_names[i], ".nuspec")) {
            writeEntry(i, folder / "sq.version");
            break;
        }
    }

    std::vector<std::pair<fs::path, std::string>> links;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const std::string &name = m_names[i];
        const auto relativeName = applicationRelativeName(name);
        if (!relativeName || relativeName->empty() || relativeName->back() == '/')
            continue;
        if (*relativeName == "Squirrel.exe" || endsWith(*relativeName, "_ExecutionStub.exe"))
            continue;
        const auto relative = safeRelativePath(*relativeName);
        if (!relative)
            throw UpdateError("Package entry outside the application folder: " + name);
        if (endsWith(*relativeName, SymlinkSuffix)) {
            const auto target = read(name);
            std::string linkName = relative->generic_string();
            linkName.resize(linkName.size() - SymlinkSuffix.size());
            links.emplace_back(utf8Path(linkName), *target);
            continue;
        }
        const fs::path target = folder / *relative;
        writeEntry(i, target);
        if (m_modes[i] != 0)
            fs::permissions(target, static_cast<fs::perms>(m_modes[i]), error);
    }

    makeLinks(folder, links);
}

std::optional<PackageManifest> readPackageManifest(const fs::path &file)
{
    try {
        PackageArchive archive(file);
        return archive.manifest();
    } catch (const UpdateError &) {
        return std::nullopt;
    }
}

} // namespace Updater
