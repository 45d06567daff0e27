#include "Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// A lock name may hold characters that are not allowed in file names ("Global\...").
std::string fileNameFor(const std::string &name)
{
    std::string result;
    for (char c : name)
        result += (c == '\\' || c == '/') ? '_' : c;
    return result + ".lock";
}

class FileLock final : public SingleInstanceLock {
public:
    FileLock(int fd, bool first) : m_fd(fd), m_first(first) {}
    ~FileLock() override { ::close(m_fd); }

    bool isFirstInstance() const override { return m_first; }

    // The kernel frees an flock only when the descriptor closes, so the first instance keeps
    // the lock until it exits, as a mutex kept open would.
    void release() override {}

private:
    int m_fd;
    bool m_first;
};

} // namespace

std::unique_ptr<SingleInstanceLock> acquireSingleInstanceLock(const std::string &name)
{
    const std::string folder = privateRuntimeFolder();
    if (folder.empty())
        return nullptr;
    const std::string path = folder + "/" + fileNameFor(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    // Someone else's lock file would let them keep this user's program from starting.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return std::make_unique<FileLock>(fd, true);
    if (errno == EWOULDBLOCK)
        return std::make_unique<FileLock>(fd, false);
    ::close(fd);
    return nullptr;
}

} // namespace Platform
