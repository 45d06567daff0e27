#pragma once

#include "LogFile.h"
#include "LogFileNames.h"

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

// The application log's file sink: one file per local day ("app-yyyyMMdd.log"), continued in
// "app-yyyyMMdd_001.log", "_002", ... when a file reaches the size limit or when another
// process holds the day's newest file. Opens its file at the first entry, writes every entry
// through, and keeps only the newest files of the pattern.
//
// The day of an entry is the local date of the entry's own time stamp, so tests choose the
// day through the time of the messages they hand in.
class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    struct Options {
        std::uint64_t fileSizeLimit = 10'000'000;
        std::size_t retainedFiles = 7;
        int openAttempts = 3; // files tried, one sequence number after the other, when held
    };

    RollingFileSink(std::filesystem::path folder, Options options);

    // The path of the file entries currently go to; empty before the first entry.
    std::filesystem::path currentPath();

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override;
    void flush_() override {}

private:
    void openFor(const std::string &date, int firstSequence);
    void deleteOldFiles();

    std::filesystem::path m_folder;
    Options m_options;
    std::unique_ptr<LogFile> m_file;
    LogFileNames::Name m_name;
    std::filesystem::path m_path;
};
