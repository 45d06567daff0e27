#pragma once

#include "Platform.h"

#include <QString>

// What the pages hand to the operating system's shell: a folder or a print host's shares to
// show in a file window, and a program to start with administrator rights. The pages take it
// as an argument so tests see what would have been opened; production uses `system()`.
class ShellLauncher {
public:
    enum class ElevatedStart { Started, Declined, Failed };
    struct Elevation {
        ElevatedStart result = ElevatedStart::Failed;
        QString failure; // the system's message, when it did not start
    };

    virtual ~ShellLauncher() = default;

    // Opens `target` (a folder path, or two backslashes and a print host) as the shell does.
    // Returns an empty text on success, otherwise the system's message.
    virtual QString open(const QString &target) = 0;
    // Starts `program` with `arguments` (one text, passed unchanged) elevated and without a
    // window; does not wait for it to end.
    virtual Elevation startElevated(const QString &program, const QString &arguments) = 0;

    // The real shell (the platform layer's shell open and elevated start).
    static ShellLauncher &system();
    // What the user reads of a system error: the system's own text, or its code when the
    // system has none.
    static QString describe(const Platform::SystemError &error);
};
