#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

// Builds release packages, feeds and installed layouts as the packer and the installer make
// them, in a temporary folder.
namespace PackageBuilder {

inline std::string manifestXml(const std::string &id, const std::string &version, const std::string &mainExe,
                               const std::string &channel = "win")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<package xmlns=\"http://schemas.microsoft.com/packaging/2010/07/nuspec.xsd\">\n<metadata>\n"
           "<id>" + id + "</id>\n<title>Tam Sel</title>\n<description>Tam Sel</description>\n"
           "<authors>Corvane</authors>\n<version>" + version + "</version>\n<channel>" + channel + "</channel>\n"
           "<mainExe>" + mainExe + "</mainExe>\n<os>win</os>\n<rid>win-x64</rid>\n"
           "</metadata>\n</package>\n";
}

inline std::string readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path &file, const std::string &bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Entry {
    std::string bytes;
    unsigned mode = 0; // Unix permission bits, 0 for none recorded
};

// A zip with the given entries, deflated.
inline void writeZip(const std::filesystem::path &file, const std::map<std::string, Entry> &entries)
{
    // minizip's own file functions take a narrow path (a wide one on Windows would name a file
    // "C" in the working folder); the test folders' paths are plain ASCII.
    const std::string narrow = file.string();
    zipFile zip = zipOpen64(narrow.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + file.string());
    for (const auto &[name, entry] : entries) {
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // "Made by" Unix (host 3, zip 3.0) so the permission bits count; names in UTF-8.
        if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    (3 << 8) | 30, 1 << 11, 0) != ZIP_OK
            || zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write entry " + name);
    }
    zipClose(zip, nullptr);
}

// A full package for `version`: manifest at the root and again as lib/app/sq.version, the
// application files under lib/app/.
inline void writePackage(const std::filesystem::path &file, const std::string &id, const std::string &version,
                         const std::string &mainExe, std::map<std::string, Entry> appFiles = {})
{
    const std::string manifest = manifestXml(id, version, mainExe);
    std::map<std::string, Entry> entries{{id + ".nuspec", {manifest}},
                                         {"[Content_Types].xml", {"<Types/>"}},
                                         {"_rels/.rels", {"<Relationships/>"}},
                                         {"lib/app/sq.version", {manifest}}};
    if (!appFiles.count(mainExe))
        appFiles[mainExe] = {"program " + version, 0755};
    for (auto &[name, entry] : appFiles)
        entries["lib/app/" + name] = entry;
    writeZip(file, entries);
}

inline std::string hexOf(const std::string &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), algorithm).toHex().toUpper().toStdString();
}

} // namespace PackageBuilder
