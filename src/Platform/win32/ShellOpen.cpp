#include "ComApartment.h"
#include "Platform.h"
#include "SystemErrorText.h"
#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace Platform {

std::optional<SystemError> openInShell(const std::string &target)
{
    const Win32::ComApartment apartment;
    const std::wstring file = Win32::toWide(target);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&info))
        return std::nullopt;
    return Win32::systemError(::GetLastError());
}

} // namespace Platform
