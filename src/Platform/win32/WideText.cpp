#include "WideText.h"

#include <windows.h>

#include <climits>

namespace Platform::Win32 {

std::wstring toWide(const std::string &utf8)
{
    if (utf8.empty() || utf8.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

namespace {

bool isHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Text from outside (a command line, a file name) may hold half of a surrogate pair. Each
// half becomes U+FFFD here, as every system's converter should but not every one does (some
// write "?" instead).
std::wstring withUnpairedSurrogatesReplaced(const wchar_t *wide, std::size_t length)
{
    std::wstring text(wide, length);
    for (std::size_t i = 0; i < length; ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1]))
            ++i;
        else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i]))
            text[i] = 0xFFFD;
    }
    return text;
}

} // namespace

std::string toUtf8(const wchar_t *wide, std::size_t length)
{
    if (length == 0 || length > INT_MAX)
        return {};
    const std::wstring whole = withUnpairedSurrogatesReplaced(wide, length);
    wide = whole.data();
    const int size = static_cast<int>(length);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string toUtf8(const std::wstring &wide)
{
    return toUtf8(wide.data(), wide.size());
}

} // namespace Platform::Win32
