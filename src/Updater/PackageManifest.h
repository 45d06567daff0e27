#pragma once

#include "SemanticVersion.h"

#include <optional>
#include <string>
#include <string_view>

namespace Updater {

// The manifest a package carries (its root ".nuspec", and "sq.version" in an installed
// current/ folder): the elements of <metadata> that the updater acts on.
struct PackageManifest {
    std::string id;
    std::string versionText;
    SemanticVersion version;
    std::string title;
    std::string channel;
    // The program to start: a bare file name in the application folder, or empty when the
    // manifest names none or names anything else.
    std::string mainExe;

    // Nothing when the text has no <metadata> with an id and a strictly parsable version.
    static std::optional<PackageManifest> parse(std::string_view xml);
};

} // namespace Updater
