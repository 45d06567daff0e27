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

// The helper starts the program again with these set in its environment: "VELOPACK_RESTART"
// after every apply (as the installer's updater does), and "TAMSEL_UPDATE_FAILED" as well when
// the release could not be installed and the old one is started again.
inline constexpr const char *RestartedVariable = "VELOPACK_RESTART";
inline constexpr const char *UpdateFailedVariable = "TAMSEL_UPDATE_FAILED";

} // namespace Updater
