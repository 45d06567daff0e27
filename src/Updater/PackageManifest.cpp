#include "PackageManifest.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace Updater {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Character data with the five predefined entities and numeric references below 128
// resolved, and CDATA sections taken as they stand.
std::string decodeText(std::string_view raw)
{
    std::string text;
    while (!raw.empty()) {
        if (raw.substr(0, 9) == "<![CDATA[") {
            const auto end = raw.find("]]>", 9);
            text += raw.substr(9, end == std::string_view::npos ? std::string_view::npos : end - 9);
            raw.remove_prefix(end == std::string_view::npos ? raw.size() : end + 3);
            continue;
        }
        if (raw.front() == '&') {
            static const std::map<std::string_view, char> entities{
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            const auto semicolon = raw.find(';');
            if (semicolon != std::string_view::npos) {
                const std::string_view name = raw.substr(1, semicolon - 1);
                if (const auto it = entities.find(name); it != entities.end()) {
                    text += it->second;
                    raw.remove_prefix(semicolon + 1);
                    continue;
                }
                if (name.size() > 1 && name.front() == '#') {
                    const int code = std::atoi(std::string(name.substr(1)).c_str());
                    if (code > 0 && code < 128) {
                        text += static_cast<char>(code);
                        raw.remove_prefix(semicolon + 1);
                        continue;
                    }
                }
            }
        }
        text += raw.front();
        raw.remove_prefix(1);
    }
    return std::string(trimmed(text));
}

std::string_view localName(std::string_view qualified)
{
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The children of <metadata> as local name → text. The manifest is flat and written by the
// packer; this reads exactly that shape and nothing more general.
std::map<std::string, std::string> metadataElements(std::string_view xml)
{
    std::map<std::string, std::string> elements;
    bool inMetadata = false;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        if (xml.substr(at, 4) == "<!--") {
            at = xml.find("-->", at);
            continue;
        }
        if (xml.substr(at, 2) == "<?" || xml.substr(at, 2) == "<!") {
            ++at;
            continue;
        }
        const auto close = xml.find('>', at);
        if (close == std::string_view::npos)
            break;
        std::string_view tag = xml.substr(at + 1, close - at - 1);
        const bool endTag = !tag.empty() && tag.front() == '/';
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (endTag)
            tag.remove_prefix(1);
        if (selfClosing)
            tag.remove_suffix(1);
        const std::string_view name = localName(tag.substr(0, tag.find_first_of(" \t\r\n")));
        at = close + 1;
        if (name == "metadata") {
            inMetadata = !endTag && !selfClosing;
            if (endTag)
                break;
            continue;
        }
        if (!inMetadata || endTag)
            continue;
        if (selfClosing) {
            elements.emplace(std::string(name), std::string());
            continue;
        }
        // The element's text runs to its end tag; CDATA may hold '<' and so is skipped whole.
        std::size_t end = at;
        for (;;) {
            end = xml.find('<', end);
            if (end == std::string_view::npos)
                return elements;
            if (xml.substr(end, 9) == "<![CDATA[") {
                end = xml.find("]]>", end);
                if (end == std::string_view::npos)
                    return elements;
                continue;
            }
            break;
        }
        elements.emplace(std::string(name), decodeText(xml.substr(at, end - at)));
        at = end;
    }
    return elements;
}

// The updater starts the program the manifest names, so it must be one file in the
// application folder itself: no folder part, no drive, no stream name, no "..".
bool isBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

} // namespace

std::optional<PackageManifest> PackageManifest::parse(std::string_view xml)
{
    auto elements = metadataElements(xml);
    PackageManifest manifest;
    manifest.id = elements["id"];
    manifest.versionText = elements["version"];
    manifest.title = elements["title"];
    manifest.channel = elements["channel"];
    manifest.mainExe = isBareFileName(elements["mainExe"]) ? elements["mainExe"] : std::string();
    const auto version = SemanticVersion::parse(manifest.versionText);
    if (manifest.id.empty() || !version)
        return std::nullopt;
    manifest.version = *version;
    if (manifest.title.empty())
        manifest.title = manifest.id;
    return manifest;
}

} // namespace Updater
