#pragma once

#include "Platform.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// How the system repairs and start with the computer start Windows' own tools. Tests hand in
// a fake that records what would have been started.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts `program` with the argument text `arguments`, unchanged, through the shell with
    // administrator rights and no window: the started process to wait for, or why not.
    virtual Platform::ElevatedStart startElevated(const QString &program, const QString &arguments) = 0;

    struct Ending {
        std::optional<int> exitCode; // nothing when it could not be started
        QString startFailure;        // then the system's message
    };
    // Starts `program` directly with the argument text `arguments`, unchanged: no window, its
    // output redirected and not read, no elevation. Waits for its end without blocking the
    // thread; yields its exit code, or why it could not be started.
    virtual QCoro::Task<Ending> run(const QString &program, const QString &arguments) = 0;
};

// The runner of the real system.
std::shared_ptr<ProcessRunner> systemProcessRunner();
