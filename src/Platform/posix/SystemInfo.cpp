#include "Platform.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {
namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string home()
{
    return env("HOME");
}

// The XDG user folders (Documents, Desktop) as user-dirs.dirs names them, else ~/<fallback>.
std::string xdgUserDir(const std::string &key, const std::string &fallback)
{
    std::string configHome = env("XDG_CONFIG_HOME");
    if (configHome.empty())
        configHome = home() + "/.config";
    std::ifstream file(configHome + "/user-dirs.dirs");
    const std::string prefix = key + "=\"";
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(prefix, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home() + value.substr(5);
        return value;
    }
    return home().empty() ? "" : home() + "/" + fallback;
}

std::string xdgBaseDir(const char *variable, const std::string &fallback)
{
    std::string value = env(variable);
    if (!value.empty())
        return value;
    return home().empty() ? "" : home() + "/" + fallback;
}

} // namespace

std::string knownFolderPath(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::RoamingAppData:
        return xdgBaseDir("XDG_CONFIG_HOME", ".config");
    case KnownFolder::LocalAppData:
        return xdgBaseDir("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Documents:
        return xdgUserDir("XDG_DOCUMENTS_DIR", "Documents");
    case KnownFolder::Desktop:
        return xdgUserDir("XDG_DESKTOP_DIR", "Desktop");
    }
    return {};
}

std::string computerName()
{
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return name.data();
}

std::string osVersionText()
{
    utsname info{};
    if (::uname(&info) != 0)
        return "Unix";
    return std::string("Unix ") + info.release;
}

std::optional<std::string> currentExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return path.string();
}

void bringWindowToFront(void *) {}

void setAppUserModelId(const std::string &) {}

} // namespace Platform
