/*
 * Parses strict version texts and puts them in order. parse cuts the text from the back, metadata
 * first and then prerelease, until just the three numbers remain, and validates each piece as it
 * goes. compare relies on what parse guarantees, namely labels that are not empty and numeric ones
 * without leading zeros, so a version filled in by hand must keep these rules as well.
 */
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

// Refuses an empty text, signs, spaces and leading zeros: "0" and "10" pass, "01" does not. A
// number too large for the type, such as 18446744073709551616, gives nothing instead of wrapping.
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

// Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty part.
// Callers depend on this to reject doubled or trailing separators. The views point into the
// caller's text.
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

// Prerelease labels pass true and metadata passes false: "1.0.0-01" is refused, "1.0.0+01" is
// accepted. A label with a letter, such as "0a", may start with zero either way.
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
    // The plus must be looked for before the dash, because metadata may hold dashes.
    // "1.2.0-beta.2+build-7" first loses "build-7", then yields the labels "beta" and "2", and
    // leaves "1.2.0".
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const std::string_view metadata = text.substr(plus + 1);
        if (!validLabels(split(metadata, '.'), false))
            return std::nullopt;
        version.metadata = std::string(metadata);
        text = text.substr(0, plus);
    }
    // The first dash ends the numbers; later ones belong to the labels, as in "1.0.0-a-b" with its
    // single label "a-b".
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

namespace {

int compareNumbers(unsigned long long a, unsigned long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int compareLabels(const std::string &a, const std::string &b)
{
    const bool aNumeric = std::all_of(a.begin(), a.end(), isDigit);
    const bool bNumeric = std::all_of(b.begin(), b.end(), isDigit);
    // Compared as text because a label may have more digits than any integer type holds: "9" is
    // below "10" by length, "12" below "15" by digits.
    if (aNumeric && bNumeric) {
        // Labels hold no leading zeros, so the longer number is the larger one.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    // Finds the first differing character. When one label runs out there, it is the prefix and
    // sorts lower: "beta" comes before "beta2".
    const auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowered(x) == lowered(y); });
    if (ai == a.end() && bi == b.end())
        return 0;
    if (ai == a.end())
        return -1;
    if (bi == b.end())
        return 1;
    return lowered(*ai) < lowered(*bi) ? -1 : 1;
}

} // namespace

// Labels keep the case they were parsed with, so two versions that compare equal can still give
// different texts.
std::string SemanticVersion::toString() const
{
    std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    for (std::size_t i = 0; i < prerelease.size(); ++i)
        text += (i == 0 ? '-' : '.') + prerelease[i];
    return text;
}

int compare(const SemanticVersion &a, const SemanticVersion &b)
{
    if (int c = compareNumbers(a.major, b.major))
        return c;
    if (int c = compareNumbers(a.minor, b.minor))
        return c;
    if (int c = compareNumbers(a.patch, b.patch))
        return c;
    // With equal numbers, the side without labels is the release and wins: 1.0.0-beta is below
    // 1.0.0.
    if (a.prerelease.empty() || b.prerelease.empty())
        return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
    const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (int c = compareLabels(a.prerelease[i], b.prerelease[i]))
            return c;
    }
    // All shared labels were equal, so the count decides: 1.0.0-rc is below 1.0.0-rc.1.
    return compareNumbers(a.prerelease.size(), b.prerelease.size());
}

} // namespace Updater
