#pragma once

#include "InstalledLayout.h"
#include "ProcessControl.h"
#include "ReleaseSwap.h"

#include <optional>
#include <string>
#include <vector>

namespace Updater {

// The second half of the start-up hook, for an installed copy. First, unless an update is under
// way, puts back a release that an interrupted update had set aside and clears the update
// helper's leftovers. Then, when a downloaded package newer than the installed release waits in
// packages/ (and this run is not the restart after an install), hands it to the update helper,
// which waits for this process, installs it and starts the program again with the same
// `arguments`; the caller then ends with the returned exit code 0. Otherwise tidies packages/
// (only full packages of the installed and of the newest version stay) and returns nothing, and
// the program goes on. Reads and clears VELOPACK_FIRSTRUN, VELOPACK_RESTART and
// TAMSEL_UPDATE_FAILED.
std::optional<int> runPendingUpdate(const std::vector<std::string> &arguments, const LogLine &log = {});
std::optional<int> runPendingUpdate(const InstalledLayout &layout, const std::vector<std::string> &arguments,
                                    const LogLine &log = {});

// Whether the update helper started this run after it could not install a release (known once
// runPendingUpdate has run). The automatic update check skips such a run: it would find, fetch
// and hand over the same release again, and so restart the program over and over.
bool startedAfterFailedUpdate();

// Starts the helper to install `package` once this process has ended. Throws UpdateError when
// it cannot be started.
ProcessId startUpdateHelper(const InstalledLayout &layout, const std::filesystem::path &package,
                            const std::vector<std::string> &restartArguments);

} // namespace Updater
