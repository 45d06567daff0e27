#include "CommandLine.h"

#include <fstream>

// Writes the arguments the platform layer finds for this program, as UTF-8 and each ended by a
// NUL, to the file named by the first of them (which is left out).
int main(int argc, char **argv)
{
    const auto arguments = Platform::commandLineArguments(argc, argv);
    if (arguments.empty())
        return 2;
    std::ofstream out(argv[1], std::ios::binary);
    for (std::size_t i = 1; i < arguments.size(); ++i)
        out << arguments[i] << '\0';
    return out ? 0 : 1;
}
