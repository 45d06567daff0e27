#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Updater {

// A version as the update feed and the installer write it: MAJOR.MINOR.PATCH with no leading
// zeros, an optional "-prerelease" of dot-separated labels and an optional "+metadata".
struct SemanticVersion {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    std::vector<std::string> prerelease;
    std::string metadata;

    // The strict form; nothing when `text` is not one.
    static std::optional<SemanticVersion> parse(std::string_view text);
};

} // namespace Updater
