#include "ReleaseSwap.h"

#include "PathText.h"

#include <chrono>
#include <random>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace Updater {
namespace {

constexpr int SetAsideAttempts = 10;
constexpr int MoveInAttempts = 30;

fs::path currentFolder(const fs::path &root) { return root / "current"; }

bool renameWithRetries(const fs::path &from, const fs::path &to, int attempts, std::ostream &log)
{
    std::error_code error;
    for (int attempt = 1;; ++attempt) {
        fs::rename(from, to, error);
        if (!error)
            return true;
        if (attempt >= attempts) {
            log << "Cannot rename " << utf8Text(from) << " to " << utf8Text(to) << ": " << error.message() << '\n';
            return false;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

bool isThere(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

fs::path scratchFolder(const fs::path &root) { return root / "packages" / "VelopackTemp"; }

fs::path setAsideFolder(const fs::path &root) { return scratchFolder(root) / "previous"; }

fs::path newStagingFolder(const fs::path &root)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    for (;;) {
        std::string name = "tmp_";
        for (int i = 0; i < 16; ++i)
            name += alphabet[pick(device)];
        const fs::path folder = scratchFolder(root) / name;
        if (!isThere(folder))
            return folder;
    }
}

bool swapInRelease(const fs::path &root, const fs::path &staged, std::ostream &log)
{
    const fs::path current = currentFolder(root);
    const fs::path setAside = setAsideFolder(root);
    if (!isThere(current)) {
        log << "No " << utf8Text(current) << " to replace\n";
        return false;
    }
    std::error_code error;
    fs::remove_all(setAside, error); // a copy left over once current/ was back in place
    if (!renameWithRetries(current, setAside, SetAsideAttempts, log))
        return false;
    if (!renameWithRetries(staged, current, MoveInAttempts, log)) {
        // Should this fail too, the next start of the helper or of the program puts it back.
        renameWithRetries(setAside, current, MoveInAttempts, log);
        return false;
    }
    fs::remove_all(setAside, error);
    return true;
}

void recoverInterruptedSwap(const fs::path &root, const LogLine &log)
{
    const fs::path scratch = scratchFolder(root);
    if (!isThere(scratch))
        return;
    const fs::path current = currentFolder(root);
    const fs::path setAside = setAsideFolder(root);
    std::error_code error;
    if (!isThere(current) && fs::is_directory(fs::symlink_status(setAside, error))) {
        fs::rename(setAside, current, error);
        if (log)
            log(error ? "Cannot put the set-aside release back: " + error.message()
                      : std::string("Put back the release an interrupted update had set aside"));
        if (error)
            return; // keep the copy: it is the only one
    }
    for (fs::directory_iterator it(scratch, error), end; !error && it != end; it.increment(error)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
    fs::remove(scratch, error);
}

} // namespace Updater
