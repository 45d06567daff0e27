#pragma once

#include "ProcessControl.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Updater {

// What the application asks of the update helper:
//   Update[.exe] [--silent] apply [--package <file>] [--waitPid <pid>] [--norestart] [-- <args>...]
// the installer's own updater speaks the same line, so either can sit in the root folder.
struct ApplyRequest {
    bool silent = false;
    std::optional<std::filesystem::path> package;
    std::optional<ProcessId> waitPid;
    bool restart = true;
    std::vector<std::string> restartArguments;

    std::vector<std::string> toArguments() const;

    // Nothing when the command is not "apply". Flags this helper does not act on are skipped
    // (with their value where they take one), as the installer's updater does.
    static std::optional<ApplyRequest> parse(const std::vector<std::string> &arguments);
};

} // namespace Updater
