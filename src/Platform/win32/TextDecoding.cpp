#include "Platform.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace Platform {
namespace {

// The Chinese character sets an answer may name, by their registered names and aliases.
UINT codePageOf(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Entry {
        const char *name;
        UINT codePage;
    };
    static const Entry table[] = {
        {"gbk", 936},         {"gb2312", 936},    {"cp936", 936}, {"x-gbk", 936}, {"ms936", 936},
        {"windows-936", 936}, {"gb18030", 54936}, {"big5", 950},  {"cp950", 950},
    };
    for (const Entry &entry : table) {
        if (name == entry.name)
            return entry.codePage;
    }
    return 0;
}

} // namespace

std::optional<std::string> decodeToUtf8(const std::string &charset, const std::string &bytes)
{
    const UINT codePage = codePageOf(charset);
    if (codePage == 0 || bytes.size() > INT_MAX)
        return std::nullopt;
    if (bytes.empty())
        return std::string();
    const int size = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS what is no character becomes the system's default one.
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return Win32::toUtf8(wide);
}

} // namespace Platform
