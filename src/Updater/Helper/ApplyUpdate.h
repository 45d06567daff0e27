#pragma once

#include "ApplyCommandLine.h"

#include <filesystem>
#include <ostream>

namespace Updater {

// Installs a downloaded release into the layout rooted at `root` and starts it again:
// waits for the application to end, reads the whole package into a scratch folder (every
// entry checked against its CRC, the manifest and the main program required), and only then
// swaps it in for current/ by two renames, putting the old folder back when the second one
// fails. So current/ is always either the old or the new release, never a mix. On a failure
// after the wait, the old release is started again when a restart was asked for.
// Returns the helper's exit code: 0 when installed (and restarted if asked).
int applyUpdate(const ApplyRequest &request, const std::filesystem::path &root, std::ostream &log);

} // namespace Updater
