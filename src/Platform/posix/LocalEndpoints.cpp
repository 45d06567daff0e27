#include "Platform.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// A real folder (not a link) of this user's, which nobody else may enter or write to.
bool isPrivateFolder(const std::string &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & 077) == 0;
}

std::string temporaryFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

} // namespace

std::string privateRuntimeFolder()
{
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && isPrivateFolder(runtime))
        return runtime;

    const std::string folder = temporaryFolder() + "/CorvaneTamSel-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    // Ours, but opened up (by hand, or an old umask): close it. Whatever another user put
    // there meanwhile is not ours, and every socket and lock in it is checked for that.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    return folder;
}

std::string localServerName(const std::string &pipeName)
{
    const std::string folder = privateRuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + pipeName;
}

bool isOwnLocalServer(const std::string &serverName)
{
    struct stat info {};
    return !serverName.empty() && ::lstat(serverName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid();
}

} // namespace Platform
