#include "CommandLine.h"

namespace Platform {

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    if (!argv || argc <= 1)
        return {};
    return {argv + 1, argv + argc};
}

} // namespace Platform
