#include "Platform.h"

#include <fstream>

// Writes the path the platform layer finds for this program, as UTF-8, to the file named by
// the argument; exits with 1 when it finds none.
int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const auto path = Platform::currentExecutablePath();
    if (!path)
        return 1;
    std::ofstream(argv[1], std::ios::binary) << *path;
    return 0;
}
