#pragma once

#include <QString>

// What the pages hand to the operating system's shell: a folder or a print host's shares to
// show in a file window, and a program to start with administrator rights. The pages take it
// as an argument so tests see what would have been opened; production uses `system()`.
class ShellLauncher {
public:
    enum class ElevatedStart { Started, Declined, Failed };

    virtual ~ShellLauncher() = default;

    // Opens `target` (a folder path, or two backslashes and a print host) as the shell does.
    // Returns an empty text on success, otherwise the failure's message.
    virtual QString open(const QString &target) = 0;
    // Starts `program` with `arguments` (one text, passed unchanged) elevated and without a
    // window; does not wait for it to end.
    virtual ElevatedStart startElevated(const QString &program, const QString &arguments) = 0;

    // The real shell (QDesktopServices and the platform layer's elevated start).
    static ShellLauncher &system();
};
