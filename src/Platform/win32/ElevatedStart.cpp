#include "ComApartment.h"
#include "Platform.h"
#include "SystemErrorText.h"
#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace Platform {
namespace {

class ElevatedHandle final : public ElevatedProcess {
public:
    explicit ElevatedHandle(HANDLE process) : m_process(process) {}
    ~ElevatedHandle() override { ::CloseHandle(m_process); }
    ElevatedHandle(const ElevatedHandle &) = delete;
    ElevatedHandle &operator=(const ElevatedHandle &) = delete;

    std::optional<int> waitForExit(std::chrono::milliseconds timeout) override
    {
        const long long ms = std::clamp<long long>(timeout.count(), 0, INFINITE - 1);
        if (::WaitForSingleObject(m_process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD exitCode = 0;
        if (!::GetExitCodeProcess(m_process, &exitCode))
            return -1;
        return static_cast<int>(exitCode);
    }

private:
    HANDLE m_process;
};

} // namespace

ElevatedStart startElevated(const std::string &program, const std::string &arguments)
{
    const Win32::ComApartment apartment;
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

    ElevatedStart start;
    if (!::ShellExecuteExW(&info)) {
        const DWORD error = ::GetLastError();
        start.result = error == ERROR_CANCELLED ? ElevatedStartResult::Declined : ElevatedStartResult::Failed;
        start.error = Win32::systemError(error);
        return start;
    }
    if (!info.hProcess) { // the shell handed the start on without a process of its own
        start.error = Win32::systemError(ERROR_INVALID_HANDLE);
        return start;
    }
    start.result = ElevatedStartResult::Started;
    start.process = std::make_shared<ElevatedHandle>(info.hProcess);
    return start;
}

} // namespace Platform
