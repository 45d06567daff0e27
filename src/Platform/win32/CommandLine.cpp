#include "CommandLine.h"
#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace Platform {

std::vector<std::string> commandLineArguments(int, char **)
{
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Win32::toUtf8(wide[i], ::wcslen(wide[i])));
    ::LocalFree(wide);
    return arguments;
}

} // namespace Platform
