// Starting a program from an argument list, searched on PATH, with no shell in between.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Platform::Posix {

struct Spawned {
    pid_t pid = 0;
    int error = 0; // errno of a failed start, 0 when started
};

// `command` holds the program, then its arguments.
Spawned spawn(const std::vector<std::string> &command);

// Waits for the child in a thread of its own, so that it does not linger as a zombie.
void reapWhenEnded(pid_t pid);

} // namespace Platform::Posix
