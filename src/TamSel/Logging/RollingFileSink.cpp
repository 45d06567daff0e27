#include "RollingFileSink.h"

#include <ctime>

namespace {

std::string localDate(spdlog::log_clock::time_point time)
{
    const std::time_t seconds = spdlog::log_clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

} // namespace

RollingFileSink::RollingFileSink(std::filesystem::path folder, Options options)
    : m_folder(std::move(folder)), m_options(options)
{
}

std::filesystem::path RollingFileSink::currentPath()
{
    std::lock_guard lock(mutex_);
    return m_path;
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg &msg)
{
    const std::string date = localDate(msg.time);
    if (!m_file || date != m_name.date) {
        // A new day, or the first entry: go on with the day's newest file if there is one.
        int newest = 0;
        for (const auto &[name, path] : LogFileNames::list(m_folder)) {
            if (name.date == date)
                newest = name.sequence;
        }
        openFor(date, newest);
    } else if (m_file->size() >= m_options.fileSizeLimit) {
        openFor(date, m_name.sequence + 1);
    }
    if (!m_file)
        return; // the entry is lost; the next one tries again

    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    m_file->write(std::string_view(formatted.data(), formatted.size()));
}

void RollingFileSink::openFor(const std::string &date, int firstSequence)
{
    m_file.reset();
    m_path.clear();
    int attempts = 0;
    for (int sequence = firstSequence; attempts < m_options.openAttempts; ++sequence) {
        const LogFileNames::Name name{date, sequence};
        const std::filesystem::path path = m_folder / LogFileNames::format(name);
        auto file = LogFile::openExclusive(path);
        if (!file) {
            ++attempts; // held by another process (or not openable at all)
            continue;
        }
        if (file->size() >= m_options.fileSizeLimit)
            continue; // already full: not a failed attempt, just the next number
        m_file = std::move(file);
        m_name = name;
        m_path = path;
        deleteOldFiles();
        return;
    }
}

void RollingFileSink::deleteOldFiles()
{
    auto files = LogFileNames::list(m_folder);
    if (files.size() <= m_options.retainedFiles)
        return;
    files.resize(files.size() - m_options.retainedFiles);
    for (const auto &[name, path] : files) {
        if (path == m_path)
            continue; // the clock went back: never delete the file being written
        std::error_code ignored; // a file another process holds stays until a later opening
        std::filesystem::remove(path, ignored);
    }
}
