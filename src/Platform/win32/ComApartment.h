// The shell may hand a start to extensions that are COM objects, so the calling thread needs
// an apartment; one it already has (the UI thread's) is kept as it is.
#pragma once

#include <windows.h>

#include <objbase.h>

namespace Platform::Win32 {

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

} // namespace Platform::Win32
