#pragma once

#include "SemanticVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Updater {

// One package listed in a feed's index ("releases.<channel>.json").
struct ReleaseAsset {
    enum class Type { Full, Delta, Other };

    std::string packageId;
    std::string versionText;
    SemanticVersion version;
    Type type = Type::Other;
    std::string fileName;
    std::string sha1;
    std::string sha256;
    std::uint64_t size = 0;
    std::string notesMarkdown;
    std::string notesHtml;

    // "ReleaseAsset { PackageId = …, Version = …, Type = Full, FileName = …, Size = … }"
    std::string describe() const;
};

// Reads an index as the packer writes it (and as tolerantly as the installer's own updater:
// keys in any case, unknown keys ignored, comments allowed, `Type` as text or number, a JSON
// null as an empty feed). Throws UpdateError when the text is not JSON of that shape or when
// any version in it is not a strict version.
std::vector<ReleaseAsset> parseReleaseFeed(std::string_view json);

// The release to install over `installed`: the highest full package, when it is newer.
// Delta packages never count; the package id is not compared (an id change is allowed).
std::optional<ReleaseAsset> chooseUpdate(const SemanticVersion &installed, const std::vector<ReleaseAsset> &assets);

} // namespace Updater
