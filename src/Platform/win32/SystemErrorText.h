#pragma once

#include "Platform.h"

#include <windows.h>

namespace Platform::Win32 {

// The error with the system's own text for it, in the system's language.
SystemError systemError(DWORD code);

} // namespace Platform::Win32
