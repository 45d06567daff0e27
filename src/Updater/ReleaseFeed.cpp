/*
 * Turns the feed's index text into a list of ReleaseAsset values and picks the one to install.
 * parseReleaseFeed checks the outer JSON shape and passes each list item to readAsset, which looks
 * up fields through member and the typed readers built on it. Format problems surface as
 * UpdateError, so one bad entry rejects the whole feed. chooseUpdate then works on the parsed list
 * alone and needs no JSON.
 */
#include "ReleaseFeed.h"

#include "UpdateErrors.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Updater {
namespace {

// Changes only A to Z, so the result does not depend on the locale and other UTF-8 bytes stay as
// they are.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// `key` must be given in lower case, since only the document's side is lowered. The object check
// belongs to the caller, because it.key() throws on an array. The returned pointer refers into
// `object` and lives no longer than it.
const nlohmann::json *member(const nlohmann::json &object, std::string_view key)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (lowered(it.key()) == key)
            return &it.value();
    }
    return nullptr;
}

// A missing field and a JSON null both give an empty text; a number or a list throws.
std::string text(const nlohmann::json &object, std::string_view key)
{
    const auto *value = member(object, key);
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        throw UpdateError("Feed field " + std::string(key) + " is not a text");
    return value->get<std::string>();
}

ReleaseAsset::Type assetType(const nlohmann::json *value)
{
    if (!value || value->is_null())
        return ReleaseAsset::Type::Other;
    // A number with a fraction part, such as 1.0, is not an integer here and reaches the throw
    // below.
    if (value->is_number_integer()) {
        const auto number = value->get<long long>();
        return number == 1 ? ReleaseAsset::Type::Full : number == 2 ? ReleaseAsset::Type::Delta : ReleaseAsset::Type::Other;
    }
    if (value->is_string()) {
        const std::string name = lowered(value->get<std::string>());
        return name == "full" ? ReleaseAsset::Type::Full : name == "delta" ? ReleaseAsset::Type::Delta : ReleaseAsset::Type::Other;
    }
    throw UpdateError("Feed field Type is neither text nor number");
}

ReleaseAsset readAsset(const nlohmann::json &object)
{
    if (!object.is_object())
        throw UpdateError("Feed asset is not an object");
    ReleaseAsset asset;
    asset.packageId = text(object, "packageid");
    asset.versionText = text(object, "version");
    const auto version = SemanticVersion::parse(asset.versionText);
    // The version is checked for delta packages too, although chooseUpdate skips them.
    if (!version)
        throw UpdateError("Feed version does not parse: " + asset.versionText);
    asset.version = *version;
    asset.type = assetType(member(object, "type"));
    asset.fileName = text(object, "filename");
    asset.sha1 = text(object, "sha1");
    asset.sha256 = text(object, "sha256");
    if (const auto *size = member(object, "size"); size && !size->is_null()) {
        // The parser stores non-negative integers as unsigned; the second test admits a signed
        // value that is not negative. So -1 and 1.5 both throw, while a missing size stays 0.
        if (!size->is_number_unsigned() && !(size->is_number_integer() && size->get<long long>() >= 0))
            throw UpdateError("Feed field Size is not a size");
        asset.size = size->get<std::uint64_t>();
    }
    asset.notesMarkdown = text(object, "notesmarkdown");
    asset.notesHtml = text(object, "noteshtml");
    return asset;
}

} // namespace

std::string ReleaseAsset::describe() const
{
    const char *typeName = type == Type::Full ? "Full" : type == Type::Delta ? "Delta" : "Other";
    return "ReleaseAsset { PackageId = " + packageId + ", Version = " + versionText + ", Type = " + typeName
           + ", FileName = " + fileName + ", Size = " + std::to_string(size) + " }";
}

std::vector<ReleaseAsset> parseReleaseFeed(std::string_view json)
{
    nlohmann::json document;
    try {
        // The last two arguments turn on exceptions and the skipping of comments. An empty text is
        // a parse error, not an empty feed.
        document = nlohmann::json::parse(json.begin(), json.end(), nullptr, true, true);
    } catch (const nlohmann::json::exception &e) {
        throw UpdateError(std::string("The feed is not JSON: ") + e.what());
    }
    std::vector<ReleaseAsset> assets;
    if (document.is_null())
        return assets;
    if (!document.is_object())
        throw UpdateError("The feed is not a JSON object");
    const auto *list = member(document, "assets");
    if (!list || list->is_null())
        return assets;
    if (!list->is_array())
        throw UpdateError("The feed's Assets is not a list");
    for (const auto &item : *list)
        assets.push_back(readAsset(item));
    return assets;
}

std::optional<ReleaseAsset> chooseUpdate(const SemanticVersion &installed, const std::vector<ReleaseAsset> &assets)
{
    const ReleaseAsset *latest = nullptr;
    for (const auto &asset : assets) {
        // The strict comparison keeps the first of several full packages with equal versions. With
        // 1.1.0 full, 1.3.0 full and 1.4.0 delta listed, 1.3.0 is the latest.
        if (asset.type == ReleaseAsset::Type::Full && (!latest || asset.version > latest->version))
            latest = &asset;
    }
    if (latest && latest->version > installed)
        return *latest;
    return std::nullopt;
}

} // namespace Updater
