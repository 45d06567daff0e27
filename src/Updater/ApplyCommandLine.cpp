/*
 * Turns an update request into the helper's command line and back. The two directions must agree
 * on flag names and on the place of the "--" separator, since the application writes what the
 * helper reads.
 */
#include "ApplyCommandLine.h"

#include "PathText.h"

#include <array>
#include <charconv>
#include <string_view>

namespace Updater {

std::vector<std::string> ApplyRequest::toArguments() const
{
    std::vector<std::string> arguments;
    if (silent)
        arguments.emplace_back("--silent");
    arguments.emplace_back("apply");
    if (package) {
        arguments.emplace_back("--package");
        arguments.push_back(utf8Text(*package));
    }
    if (waitPid) {
        arguments.emplace_back("--waitPid");
        arguments.push_back(std::to_string(*waitPid));
    }
    if (!restart)
        arguments.emplace_back("--norestart");
    // Written last, because parse takes everything after "--" as the program's own arguments.
    // Without a restart they are dropped.
    if (restart && !restartArguments.empty()) {
        arguments.emplace_back("--");
        arguments.insert(arguments.end(), restartArguments.begin(), restartArguments.end());
    }
    return arguments;
}

std::optional<ApplyRequest> ApplyRequest::parse(const std::vector<std::string> &arguments)
{
    // These flags are skipped together with their value, so that the value is not read as a
    // command: "--log apply" alone does not count as apply.
    constexpr std::array<std::string_view, 5> ignoredWithValue{"-l", "--log", "--rootDir", "--packageDir", "--package-dir"};
    ApplyRequest request;
    bool isApply = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Ends the parsing, so a "--silent" after it goes to the restarted program and not to the
        // helper.
        if (argument == "--") {
            request.restartArguments.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        }
        if (argument == "apply") {
            isApply = true;
        } else if (argument == "-s" || argument == "--silent") {
            request.silent = true;
        } else if ((argument == "-p" || argument == "--package") && hasValue) {
            request.package = pathFromUtf8(arguments[++i]);
        } else if (argument == "--waitPid" && hasValue) {
            const std::string &text = arguments[++i];
            ProcessId pid = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
            // The whole text must be a positive number that fits the type: "42" is taken, while
            // "42x", "0" and an overflowing number leave waitPid unset.
            if (error == std::errc() && end == text.data() + text.size() && pid > 0)
                request.waitPid = pid;
        } else if (argument == "--norestart") {
            request.restart = false;
        } else if (hasValue) {
            for (std::string_view ignored : ignoredWithValue) {
                if (argument == ignored) {
                    ++i;
                    break;
                }
            }
        }
    }
    if (!isApply)
        return std::nullopt;
    return request;
}

} // namespace Updater
