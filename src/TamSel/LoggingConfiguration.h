#pragma once

#include <QString>

#include <memory>

namespace spdlog {
class logger;
}

// The process-wide application log: rolling files in the user's local application-data
// folder. Configured by the process entry before anything else and again by the application
// when the UI toolkit is ready; each call replaces the logger installed before.
class LoggingConfiguration {
public:
    // The folder of the log files; neither checked nor created.
    static QString GetLogDirectory();

    // Creates the log folder (throws when it cannot), installs a new logger as the
    // process-wide one and returns it.
    static std::shared_ptr<spdlog::logger> ConfigureLogger();

    // The logger with this application's settings, writing into `folder`; not installed.
    static std::shared_ptr<spdlog::logger> CreateLogger(const QString &folder);
};
