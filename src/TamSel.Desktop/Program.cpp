#include "Program.h"

#include "App.h"
#include "CommandLine.h"
#include "InstanceHandOver.h"
#include "Log.h"
#include "LoggingConfiguration.h"
#include "PendingUpdate.h"
#include "Platform.h"
#include "StartupHook.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Platform::SingleInstanceLock> instanceLock;

} // namespace

int Program::Main(int argc, char **argv)
{
    try {
        LoggingConfiguration::ConfigureLogger();
    } catch (const std::exception &e) {
        // Nothing can be logged yet: say why on the console and end.
        std::fprintf(stderr, "TamSel: cannot start the log: %s\n", e.what());
        return 1;
    }

    // In UTF-8 on every system: the restart after an update passes them on as they are.
    const std::vector<std::string> arguments = Platform::commandLineArguments(argc, argv);
    if (const auto exitCode = Updater::startupHookExitCode(arguments)) {
        if (*exitCode != 0)
            Log::error("The start-up hook's version does not parse");
        return *exitCode;
    }
    instanceLock = Platform::acquireSingleInstanceLock(SingleInstanceLockName);
    if (!instanceLock) {
        Log::error("The single-instance lock can be neither created nor opened");
        return 1;
    }
    // A later instance only hands its arguments over: the running one must not be replaced
    // under the user, and a sign-in link must reach it.
    if (!instanceLock->isFirstInstance())
        return RunSecondInstance(argc, argv, arguments);
    // A downloaded release still waiting to be installed goes in first: the update helper
    // installs it once this process has ended (and so freed the lock) and starts the program
    // again with the same arguments.
    if (const auto exitCode = Updater::runPendingUpdate(arguments,
                                                        [](const std::string &line) { Log::info(line); }))
        return *exitCode;
    return RunFirstInstance(argc, argv);
}

int Program::RunSecondInstance(int argc, char **argv, const std::vector<std::string> &arguments)
{
    // A core application only, for the pipe: no window, no display.
    QCoreApplication application(argc, argv);
    // The words the system split the command line into (those the start-up hooks saw), each
    // read as UTF-8: what is none (bytes outside UTF-8, halves of surrogate pairs on Windows)
    // arrives as replacement characters.
    QStringList words;
    for (const std::string &argument : arguments)
        words.append(QString::fromStdString(argument));
    InstanceHandOver::SendUrlToRunningInstance(words.join(QStringLiteral("\r\n")));
    instanceLock.reset();
    return 0;
}

int Program::RunFirstInstance(int argc, char **argv)
{
    // Released when the run ends, also by a failure, which then goes on to end the process.
    int exitCode = 0;
    try {
        exitCode = App::Run(argc, argv);
    } catch (...) {
        instanceLock->release();
        throw;
    }
    instanceLock->release();
    return exitCode;
}
