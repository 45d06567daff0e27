#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Updater {

// The installer and the updater start the program with a hook argument and a version
// ("--veloapp-install 1.2.0", "--veloapp-updated", "--veloapp-obsolete", "--veloapp-uninstall";
// the "--squirrel-*" forms of older tools are accepted and ignored). The program has nothing
// to do for any of them and ends at once.
//
// `arguments` are the command-line arguments without the program path. Returns the exit code
// the process ends with for a hook invocation (0, or 255 when the version does not parse), or
// nothing when the program goes on normally.
std::optional<int> startupHookExitCode(const std::vector<std::string> &arguments);

} // namespace Updater
