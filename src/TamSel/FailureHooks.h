#pragma once

// Process-wide failure logging: a C++ failure that nobody caught (std::terminate) and Qt's fatal
// messages are written to the log at Error as "Unhandled exception" before the process ends as
// it would have anyway. (Failed tasks that nobody awaited are logged by fireAndForget.)
namespace FailureHooks {

void install();

} // namespace FailureHooks
