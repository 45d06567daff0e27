#include "SemanticVersion.h"

#include <algorithm>
#include <charconv>

namespace Updater {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isIdentifierChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::optional<unsigned long long> parseNumber(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit) || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

bool validLabels(const std::vector<std::string_view> &labels, bool numericWithoutLeadingZero)
{
    for (std::string_view label : labels) {
        if (label.empty() || !std::all_of(label.begin(), label.end(), isIdentifierChar))
            return false;
        const bool numeric = std::all_of(label.begin(), label.end(), isDigit);
        if (numericWithoutLeadingZero && numeric && label.size() > 1 && label.front() == '0')
            return false;
    }
    return true;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const std::string_view metadata = text.substr(plus + 1);
        if (!validLabels(split(metadata, '.'), false))
            return std::nullopt;
        version.metadata = std::string(metadata);
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        const auto labels = split(text.substr(dash + 1), '.');
        if (!validLabels(labels, true))
            return std::nullopt;
        version.prerelease.assign(labels.begin(), labels.end());
        text = text.substr(0, dash);
    }
    const auto parts = split(text, '.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto major = parseNumber(parts[0]);
    const auto minor = parseNumber(parts[1]);
    const auto patch = parseNumber(parts[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

} // namespace Updater
