#include "Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace Platform {

// pkexec asks for approval as the Windows shell's "runas" does. Unlike Windows, it only tells
// a declined prompt when it exits, and the caller does not wait for that, so on Linux a start
// that pkexec accepted counts as Started. The command line is handed to /bin/sh unchanged, as
// the Windows shell hands an argument text to the program unchanged.
ElevatedStartResult startElevated(const std::string &program, const std::string &arguments)
{
    const std::string command = program + (arguments.empty() ? "" : " " + arguments);
    const char *argv[] = {"pkexec", "/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "pkexec", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return ElevatedStartResult::Failed;
    // Reap the child when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return ElevatedStartResult::Started;
}

} // namespace Platform
