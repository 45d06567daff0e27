#include "Platform.h"
#include "WideText.h"

#include <windows.h>

namespace Platform {
namespace {

class NamedMutex final : public SingleInstanceLock {
public:
    NamedMutex(HANDLE handle, bool first) : m_handle(handle), m_owned(first), m_first(first) {}
    ~NamedMutex() override
    {
        release();
        ::CloseHandle(m_handle);
    }
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    bool isFirstInstance() const override { return m_first; }

    // A mutex belongs to the thread that took it: this must run on the thread that acquired
    // the lock. The open handle keeps the name reserved, so a later start still finds it.
    void release() override
    {
        if (m_owned && ::ReleaseMutex(m_handle))
            m_owned = false;
    }

private:
    HANDLE m_handle;
    bool m_owned;
    bool m_first;
};

} // namespace

std::unique_ptr<SingleInstanceLock> acquireSingleInstanceLock(const std::string &name)
{
    const std::wstring wideName = Win32::toWide(name);
    if (HANDLE handle = ::CreateMutexW(nullptr, TRUE, wideName.c_str())) {
        // An existing mutex is opened instead, and the request for ownership is ignored.
        const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
        return std::make_unique<NamedMutex>(handle, created);
    }
    // Created by another user's instance, the mutex denies us full access, but it exists:
    // opening it with the least rights still tells that another instance runs.
    if (::GetLastError() == ERROR_ACCESS_DENIED) {
        if (HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, wideName.c_str()))
            return std::make_unique<NamedMutex>(handle, false);
    }
    return nullptr;
}

} // namespace Platform
