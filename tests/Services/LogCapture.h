#pragma once

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

// Collects what is written to the application log while it lives.
class LogCapture {
public:
    LogCapture() : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        // One "\n" per entry on every system, so expectations read the same everywhere.
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l|%v", spdlog::pattern_time_type::local, "\n"));
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }

    std::string text() const { return m_stream.str(); }
    bool contains(const std::string &part) const { return text().find(part) != std::string::npos; }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::ostringstream m_stream;
};
