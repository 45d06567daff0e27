#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

// One log file opened for appending by this process alone: other processes may read it, but a
// second writer (another instance of the client) cannot open it and so moves on to the next
// file of the day. Every write goes straight to the operating system, unbuffered.
// Windows: opened without write sharing. Linux: an advisory exclusive flock, which every
// instance of the client takes, so it works the same way between them.
class LogFile {
public:
    // Nothing when the file cannot be opened, or another process holds it.
    static std::unique_ptr<LogFile> openExclusive(const std::filesystem::path &path);

    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    std::uint64_t size() const { return m_size; }
    bool write(std::string_view bytes);

private:
    using Handle = std::intptr_t;
    LogFile(Handle handle, std::uint64_t size) : m_handle(handle), m_size(size) {}

    Handle m_handle;
    std::uint64_t m_size;
};
