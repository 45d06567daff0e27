#include "Platform.h"
#include "WideText.h"

#include <windows.h>

#include <shobjidl.h>

namespace Platform {

void bringWindowToFront(void *nativeWindowHandle)
{
    if (nativeWindowHandle)
        ::SetForegroundWindow(static_cast<HWND>(nativeWindowHandle));
}

void setAppUserModelId(const std::string &appId)
{
    ::SetCurrentProcessExplicitAppUserModelID(Win32::toWide(appId).c_str());
}

} // namespace Platform
