#include "LoggingConfiguration.h"

#include "Logging/RollingFileSink.h"
#include "Platform.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <QDir>

#include <filesystem>

namespace {

// The three-letter level names of the log's line template.
class LevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg &msg, const std::tm &, spdlog::memory_buf_t &dest) override
    {
        static constexpr const char *names[] = {"VRB", "DBG", "INF", "WRN", "ERR", "FTL", "OFF"};
        const auto index = static_cast<std::size_t>(msg.level);
        const std::string_view name = index < std::size(names) ? names[index] : "???";
        dest.append(name.data(), name.data() + name.size());
    }

    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

std::filesystem::path toPath(const QString &text)
{
    return std::filesystem::path(text.toStdU16String());
}

} // namespace

QString LoggingConfiguration::GetLogDirectory()
{
    const QString localAppData = QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::LocalAppData));
    return QDir::cleanPath(localAppData + QStringLiteral("/CorvaneTamSel/Logs"));
}

std::shared_ptr<spdlog::logger> LoggingConfiguration::CreateLogger(const QString &folder)
{
    auto sink = std::make_shared<RollingFileSink>(toPath(folder), RollingFileSink::Options{});
    // "2026-12-21 14:03:07.125 +08:00 [INF] message" and CR LF; a failure's text is part of
    // the message, on the lines after it.
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n");
    formatter->add_flag<LevelFlag>('q').set_pattern("%Y-%m-%d %H:%M:%S.%e %z [%q] %v");
    sink->set_formatter(std::move(formatter));

    auto logger = std::make_shared<spdlog::logger>("TamSel", std::move(sink));
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

std::shared_ptr<spdlog::logger> LoggingConfiguration::ConfigureLogger()
{
    const QString folder = GetLogDirectory();
    const std::filesystem::path path = toPath(folder);
    std::filesystem::create_directories(path); // throws when the folder cannot be made
    if (!std::filesystem::is_directory(path))
        throw std::filesystem::filesystem_error("The log folder cannot be made", path,
                                                std::make_error_code(std::errc::not_a_directory));
    auto logger = CreateLogger(folder);
    // The replaced logger is dropped here; a file it opened closes with it.
    spdlog::set_default_logger(logger);
    return logger;
}
