#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The little process handling the update needs in both the application and the update helper,
// without Qt: the helper runs while the application's folder is being replaced, so it cannot
// depend on libraries inside that folder.
namespace Updater {

using ProcessId = long long;

ProcessId currentProcessId();

// Starts `program` with `arguments` (each passed as one argument, UTF-8) in `workingDirectory`,
// in its own session or process group, with no console window, no inherited handles and the
// standard streams on the null device; the caller's environment is inherited. Returns its
// process id, or nothing when it could not be started.
std::optional<ProcessId> startDetached(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                                       const std::filesystem::path &workingDirectory);

// Whether a process with that id is still running (a finished child of ours is reaped).
bool isProcessRunning(ProcessId pid);

// Waits until the process has ended; false when it still runs after `timeout`.
bool waitForProcessExit(ProcessId pid, std::chrono::milliseconds timeout);

} // namespace Updater
