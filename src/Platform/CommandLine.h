// The program's own command-line arguments, as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// The arguments after the program's path. Windows: split from the wide command line the system
// keeps (GetCommandLineW, CommandLineToArgvW), since the narrow `argv` is in the ANSI code page
// and loses what that page cannot write. Elsewhere: `argv` itself, which is already UTF-8.
std::vector<std::string> commandLineArguments(int argc, char **argv);

} // namespace Platform
