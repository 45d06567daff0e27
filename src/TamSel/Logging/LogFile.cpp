/*
 * Implements the append-only log file twice, on Win32 handles and on POSIX descriptors, with the
 * same contract. openExclusive takes the file for this process and reads its starting size, write
 * adds to that size as bytes go out, and the destructor closes the handle, which also gives up the
 * hold on the file.
 */
#include "LogFile.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

std::unique_ptr<LogFile> LogFile::openExclusive(const std::filesystem::path &path)
{
    // FILE_APPEND_DATA without general write access puts each write at the end of the file.
    // FILE_SHARE_READ alone makes a second open for writing fail.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return nullptr;
    }
    return std::unique_ptr<LogFile>(
        new LogFile(reinterpret_cast<Handle>(file), static_cast<std::uint64_t>(size.QuadPart)));
}

LogFile::~LogFile()
{
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool LogFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so a longer buffer goes out in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(reinterpret_cast<HANDLE>(m_handle), bytes.data(), chunk, &written, nullptr))
            return false;
        bytes.remove_prefix(written);
        m_size += written;
    }
    return true;
}

#else

std::unique_ptr<LogFile> LogFile::openExclusive(const std::filesystem::path &path)
{
    // O_CLOEXEC matters for the lock too: a started program that inherited the descriptor would
    // keep the flock held after this process closed its own.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // LOCK_NB fails at once instead of waiting for the holder. The size is read only once the lock
    // is held, when no other instance can still be appending.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LogFile>(new LogFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

LogFile::~LogFile()
{
    ::close(static_cast<int>(m_handle));
}

bool LogFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(m_handle), bytes.data(), bytes.size());
        if (written < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        m_size += static_cast<std::uint64_t>(written);
    }
    return true;
}

#endif
