#include "Platform.h"
#include "WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

namespace Platform {
namespace {

// The shell may hand the start to extensions that are COM objects, so the thread needs an
// apartment; one it already has (the UI thread's) is kept as it is.
class ComApartment {
public:
    ComApartment()
        : m_initialized(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComApartment()
    {
        if (m_initialized)
            ::CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialized;
};

} // namespace

ElevatedStartResult startElevated(const std::string &program, const std::string &arguments)
{
    const ComApartment apartment;
    const std::wstring file = Win32::toWide(program);
    const std::wstring parameters = Win32::toWide(arguments);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC: the call returns only when the start is done, as this thread may pump no
    // messages. FLAG_NO_UI: a failure comes back as an error, not as a message box.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_HIDE;

    if (!::ShellExecuteExW(&info))
        return ::GetLastError() == ERROR_CANCELLED ? ElevatedStartResult::Declined : ElevatedStartResult::Failed;
    if (!info.hProcess) // the shell handed the start on without a process of its own
        return ElevatedStartResult::Failed;
    ::CloseHandle(info.hProcess);
    return ElevatedStartResult::Started;
}

} // namespace Platform
