#include "Platform.h"
#include "WideText.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace Platform {
namespace {

const KNOWNFOLDERID &folderId(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::RoamingAppData:
        return FOLDERID_RoamingAppData;
    case KnownFolder::LocalAppData:
        return FOLDERID_LocalAppData;
    case KnownFolder::Documents:
        return FOLDERID_Documents;
    case KnownFolder::Desktop:
        break;
    }
    return FOLDERID_Desktop;
}

using RtlGetVersionFunction = LONG(WINAPI *)(RTL_OSVERSIONINFOEXW *);

// RtlGetVersion tells the real version; GetVersionEx answers what the program's manifest
// declares it supports, which would make every newer Windows look like 8.
bool realVersion(RTL_OSVERSIONINFOEXW &info)
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return false;
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void *>(::GetProcAddress(ntdll, "RtlGetVersion")));
    info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    return rtlGetVersion && rtlGetVersion(&info) == 0;
}

} // namespace

std::string knownFolderPath(KnownFolder folder)
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(folderId(folder), 0, nullptr, &path)))
        result = Win32::toUtf8(path, ::wcslen(path));
    ::CoTaskMemFree(path); // also required after a failure
    return result;
}

std::string computerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &length))
        return {};
    return Win32::toUtf8(name, length);
}

// The form .NET's Environment.OSVersion gives, which the print service has always received:
// "Microsoft Windows NT 10.0.19045.0"; with a service-pack text the revision gives way to it.
std::string osVersionText()
{
    const std::string prefix = "Microsoft Windows NT";
    RTL_OSVERSIONINFOEXW info;
    if (!realVersion(info))
        return prefix;
    std::string text = prefix + " " + std::to_string(info.dwMajorVersion) + "." +
                       std::to_string(info.dwMinorVersion) + "." + std::to_string(info.dwBuildNumber);
    const std::string servicePack = Win32::toUtf8(info.szCSDVersion, ::wcsnlen(info.szCSDVersion, 128));
    return servicePack.empty() ? text + ".0" : text + " " + servicePack;
}

std::optional<std::string> currentExecutablePath()
{
    // The call cuts the path to the buffer without saying so, other than filling it wholly.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size())
            return Win32::toUtf8(buffer.data(), length);
        if (buffer.size() >= 32768) // the longest path Windows has
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace Platform
