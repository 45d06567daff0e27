// Stands in for the update helper of a temporary installed copy: writes its arguments, one a
// line, to helper-args.txt beside itself (whole, through a temporary name), then ends, or first
// waits two seconds as a helper waiting for the application does when helper-stays is there.
#include "Platform.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char **argv)
{
    const auto self = Platform::currentExecutablePath();
    if (!self)
        return 3;
    const std::filesystem::path folder = std::filesystem::u8path(*self).parent_path();
    {
        std::ofstream out(folder / "helper-args.tmp", std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    std::filesystem::rename(folder / "helper-args.tmp", folder / "helper-args.txt");
    if (std::filesystem::exists(folder / "helper-stays"))
        std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}
