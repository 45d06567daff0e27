#include "Platform.h"
#include "Spawn.h"

#include <cstring>

namespace Platform {

// The desktop's opener receives the target as its one argument; no shell reads it. Its own
// verdict comes later and is not waited for, as the Windows shell's is not.
std::optional<SystemError> openInShell(const std::string &target)
{
    const Posix::Spawned spawned = Posix::spawn({"xdg-open", target});
    if (spawned.error != 0)
        return SystemError{spawned.error, std::strerror(spawned.error)};
    Posix::reapWhenEnded(spawned.pid);
    return std::nullopt;
}

} // namespace Platform
