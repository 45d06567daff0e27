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

    // The normalized text: MAJOR.MINOR.PATCH[-prerelease], without the metadata.
    std::string toString() const;
};

// The feed's order: numeric parts first, a release above its prereleases, prerelease labels
// compared pairwise (numbers numerically and below words, words without regard to case, fewer
// labels lower); metadata never counts. Negative, zero or positive like strcmp.
int compare(const SemanticVersion &a, const SemanticVersion &b);

inline bool operator<(const SemanticVersion &a, const SemanticVersion &b) { return compare(a, b) < 0; }
inline bool operator>(const SemanticVersion &a, const SemanticVersion &b) { return compare(a, b) > 0; }
inline bool operator==(const SemanticVersion &a, const SemanticVersion &b) { return compare(a, b) == 0; }

} // namespace Updater
