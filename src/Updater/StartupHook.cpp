/*
 * Decides from the first two arguments whether this start is a hook call and which exit code ends
 * it. The two hook tables are matched without regard to case, and arguments after the second are
 * not looked at.
 */
#include "StartupHook.h"

#include "SemanticVersion.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Updater {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes must be compared first, since std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool isOneOf(std::string_view argument, const std::array<std::string_view, 4> &hooks)
{
    return std::any_of(hooks.begin(), hooks.end(), [&](std::string_view hook) { return equalsIgnoringCase(argument, hook); });
}

constexpr std::array<std::string_view, 4> hooks{"--veloapp-install", "--veloapp-updated", "--veloapp-obsolete",
                                                 "--veloapp-uninstall"};
constexpr std::array<std::string_view, 4> legacyHooks{"--squirrel-install", "--squirrel-updated",
                                                       "--squirrel-obsolete", "--squirrel-uninstall"};

} // namespace

std::optional<int> startupHookExitCode(const std::vector<std::string> &arguments)
{
    // A hook always comes with its version; a lone hook argument is an ordinary argument.
    if (arguments.size() < 2)
        return std::nullopt;
    // Legacy hooks return before the version is parsed, so any second argument gives 0.
    if (isOneOf(arguments[0], legacyHooks))
        return 0;
    if (!isOneOf(arguments[0], hooks))
        return std::nullopt;
    // "--veloapp-install 1.2.0" gives 0, "--veloapp-install 1.2" gives 255.
    return SemanticVersion::parse(arguments[1]) ? 0 : 255;
}

} // namespace Updater
