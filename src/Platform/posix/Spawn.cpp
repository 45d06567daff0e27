#include "Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char **environ;

namespace Platform::Posix {

Spawned spawn(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    Spawned spawned;
    spawned.error = ::posix_spawnp(&spawned.pid, argv[0], nullptr, nullptr, argv.data(), environ);
    return spawned;
}

void reapWhenEnded(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

} // namespace Platform::Posix
