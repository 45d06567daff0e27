/*
 * Converts between log file names and their date and sequence, and lists a folder's log files in
 * order. format and parse are exact inverses: parse accepts a name only if format would produce it
 * again, and list relies on that to pass over foreign files.
 */
#include "LogFileNames.h"

#include <algorithm>
#include <cstdio>

namespace LogFileNames {
namespace {

constexpr std::string_view prefix = "app-";
constexpr std::string_view extension = ".log";

bool allDigits(std::string_view text)
{
    // all_of is true for an empty range, so empty text is refused separately.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string format(const Name &name)
{
    std::string result = std::string(prefix) + name.date;
    if (name.sequence > 0) {
        char number[16];
        // Pads to at least three digits: 7 gives "_007", 1000 gives "_1000".
        std::snprintf(number, sizeof number, "_%03d", name.sequence);
        result += number;
    }
    return result + std::string(extension);
}

std::optional<Name> parse(const std::string &fileName)
{
    std::string_view text = fileName;
    if (!text.starts_with(prefix) || !text.ends_with(extension))
        return std::nullopt;
    text.remove_prefix(prefix.size());
    text.remove_suffix(extension.size());
    // For "app-20260105_012.log" the text here is "20260105_012". Only digits are checked, not
    // whether they form a real calendar date.
    if (text.size() < 8 || !allDigits(text.substr(0, 8)))
        return std::nullopt;
    Name name{std::string(text.substr(0, 8)), 0};
    text.remove_prefix(8);
    if (text.empty())
        return name;
    // "_" and at least three digits; more digits only once 999 is passed.
    if (text.front() != '_' || text.size() < 4 || text.size() > 10 || !allDigits(text.substr(1)))
        return std::nullopt;
    // At most nine digits are left here, so stoi cannot overflow an int.
    name.sequence = std::stoi(std::string(text.substr(1)));
    // "_000" is refused because the first file has no suffix. "_0012" reads as 12, which format
    // writes as "_012", so it is refused as well.
    if (name.sequence == 0 || format(name) != fileName)
        return std::nullopt;
    return name;
}

std::vector<std::pair<Name, std::filesystem::path>> list(const std::filesystem::path &folder)
{
    std::vector<std::pair<Name, std::filesystem::path>> found;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::u8string fileName = entry.path().filename().u8string();
        if (auto name = parse(std::string(fileName.begin(), fileName.end())))
            found.emplace_back(*name, entry.path());
    }
    // Name compares its date text first and then the number, so "_1000" sorts after "_999", which
    // plain file names would not do.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return found;
}

} // namespace LogFileNames
