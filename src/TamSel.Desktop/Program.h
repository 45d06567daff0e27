#pragma once

#include <QString>

#include <string>
#include <vector>

// The process entry. One instance of the client runs per machine: a later one hands its
// command-line arguments to the running instance and ends without showing anything.
class Program {
public:
    static constexpr const char *SingleInstanceLockName = "Global\\TamSel.SingleInstance";

    // Returns the process's exit code.
    static int Main(int argc, char **argv);

private:
    static int RunSecondInstance(int argc, char **argv, const std::vector<std::string> &arguments);
    static int RunFirstInstance(int argc, char **argv);
};
