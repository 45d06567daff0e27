// The update helper: installed as Update.exe in the root of an installed copy, started by the
// application with "apply" once a release has been downloaded.

#include "ApplyUpdate.h"
#include "InstalledLayout.h"
#include "PathText.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    // Windows passes argv in the ANSI code page, so the wide command line is split again and
    // converted to UTF-8.
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // Index 0 is the program itself. A failed split gives a null array and so no arguments.
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(Updater::utf8Text(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return arguments;
#else
    // Skips the program name, and with an argc of 0 yields an empty list instead of a reversed
    // range.
    return {argv + std::min(argc, 1), argv + argc};
#endif
}

std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    // The format needs 19 characters and a terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const auto arguments = commandLineArguments(argc, argv);
    const auto request = Updater::ApplyRequest::parse(arguments);
    if (!request) {
        std::cerr << "usage: " << Updater::helperFileName()
                  << " [--silent] apply [--package <file>] [--waitPid <pid>] [--norestart] [-- <args>...]\n";
        return 1;
    }
    const auto executable = Updater::currentExecutable();
    if (!executable) {
        std::cerr << "Cannot tell where this program lives\n";
        return 1;
    }
    // The helper sits directly in the installation root, so its own folder tells which copy to
    // update.
    const std::filesystem::path root = executable->parent_path();

    // Collected in memory and appended to the log file once the update has ended, so the
    // timestamps show when the lines were written, not when each step ran.
    std::ostringstream log;
    const int exitCode = Updater::applyUpdate(*request, root, log);
    std::ofstream file(root / "velopack.log", std::ios::app);
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);)
        file << timestamp() << " [update] " << line << '\n';
    return exitCode;
}
