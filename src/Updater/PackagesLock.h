#pragma once

#include <filesystem>
#include <memory>

namespace Updater {

// The exclusive lock on "packages/.velopack_lock" that serialises downloads and installs
// between the application and the update helper. The system frees it when its holder dies.
class PackagesLock {
public:
    // Tries once; nothing when another process holds it (or the file cannot be made).
    static std::unique_ptr<PackagesLock> tryAcquire(const std::filesystem::path &packages);
    ~PackagesLock();
    PackagesLock(const PackagesLock &) = delete;
    PackagesLock &operator=(const PackagesLock &) = delete;

private:
    PackagesLock() = default;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace Updater
