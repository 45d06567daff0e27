// Stands in for the installed application: appends one line to ../report.txt, beside its
// folder, saying which release it is, whether it was started as the restart after an install,
// and with which arguments.

#include "InstalledLayout.h"
#include "PackageManifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char **argv)
{
    const auto executable = Updater::currentExecutable();
    if (!executable)
        return 1;
    const auto folder = executable->parent_path();
    std::ifstream in(folder / "sq.version");
    std::ostringstream text;
    text << in.rdbuf();
    const auto manifest = Updater::PackageManifest::parse(text.str());
    const char *restarted = std::getenv("VELOPACK_RESTART");

    std::ofstream report(folder.parent_path() / "report.txt", std::ios::app | std::ios::binary);
    report << (manifest ? manifest->versionText : "?") << '|' << (restarted ? restarted : "-");
    for (int i = 1; i < argc; ++i)
        report << '|' << argv[i];
    report << '\n';
    return 0;
}
