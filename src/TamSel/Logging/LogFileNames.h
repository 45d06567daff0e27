#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The names of the application's log files: "app-yyyyMMdd.log" for a day's first file, then
// "app-yyyyMMdd_001.log", "_002" and so on. Other programs write their own logs into the same
// folder, so only names of exactly this form count as ours.
namespace LogFileNames {

struct Name {
    std::string date; // yyyyMMdd, local date
    int sequence = 0; // 0 for the day's first file, then 1, 2, ...

    friend auto operator<=>(const Name &, const Name &) = default;
};

std::string format(const Name &name);
std::optional<Name> parse(const std::string &fileName);

// The files of the pattern in `folder`, oldest first (by date, then sequence).
std::vector<std::pair<Name, std::filesystem::path>> list(const std::filesystem::path &folder);

} // namespace LogFileNames
