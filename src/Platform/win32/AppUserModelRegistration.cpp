#include "AppUserModelRegistration.h"
#include "WideText.h"

#include <windows.h>

namespace Platform {
namespace {

bool setText(HKEY key, const wchar_t *name, const std::wstring &value)
{
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

} // namespace

bool registerAppUserModelId(const std::string &appId, const std::string &displayName, const std::string &iconPath)
{
    // An id with a backslash would name another key.
    if (appId.empty() || appId.find('\\') != std::string::npos)
        return false;
    const std::wstring path = L"Software\\Classes\\AppUserModelId\\" + Win32::toWide(appId);
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool written = setText(key, L"DisplayName", Win32::toWide(displayName));
    if (iconPath.empty())
        ::RegDeleteValueW(key, L"IconUri"); // none from an earlier start either
    else
        written = setText(key, L"IconUri", Win32::toWide(iconPath)) && written;
    ::RegCloseKey(key);
    return written;
}

} // namespace Platform
