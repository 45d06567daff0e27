// The header speaks UTF-8; Windows speaks UTF-16. These two convert at that boundary.
#pragma once

#include <string>

namespace Platform::Win32 {

std::wstring toWide(const std::string &utf8);
std::string toUtf8(const wchar_t *wide, std::size_t length);
std::string toUtf8(const std::wstring &wide);

} // namespace Platform::Win32
