#include "OwnerOnlyFile.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace {

[[noreturn]] void throwLastError(const char *what)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

// "D:P(A;;FA;;;<user sid>)": a protected DACL (nothing inherited) with full access for the
// current user alone.
std::wstring ownerOnlySddl()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throwLastError("OpenProcessToken");
    std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD length = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &length);
    std::vector<unsigned char> buffer(length);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), length, &length))
        throwLastError("GetTokenInformation");
    LPWSTR sidText = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &sidText))
        throwLastError("ConvertSidToStringSidW");
    std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sidText) + L")";
    LocalFree(sidText);
    return sddl;
}

} // namespace

bool createOwnerOnlyFile(const std::filesystem::path &path, const unsigned char *data, std::size_t size)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(ownerOnlySddl().c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        throwLastError("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    std::unique_ptr<void, decltype(&LocalFree)> descriptorGuard(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};

    // No sharing while it is written, so no reader sees a part of it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_EXISTS)
            return false;
        throwLastError("CreateFileW");
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!ok || written != size) {
        DeleteFileW(path.c_str());
        throw std::system_error(static_cast<int>(ok ? ERROR_WRITE_FAULT : writeError), std::system_category(),
                                "WriteFile");
    }
    return true;
}

#else
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

[[noreturn]] void throwErrno(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

bool createOwnerOnlyFile(const std::filesystem::path &path, const unsigned char *data, std::size_t size)
{
    // Written in full under a private name first, then linked into place: link() refuses an
    // existing name, so of two processes racing exactly one wins and nobody reads half a file.
    const std::filesystem::path temporary =
        path.string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throwErrno("open");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw std::system_error(error, std::generic_category(), "write");
        }
        done += static_cast<std::size_t>(n);
    }
    const int synced = ::fsync(fd);
    const int syncError = errno;
    if (::close(fd) != 0 || synced != 0) {
        const int error = synced != 0 ? syncError : errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "fsync");
    }
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked == 0)
        return true;
    if (linkError == EEXIST)
        return false;
    throw std::system_error(linkError, std::generic_category(), "link");
}
#endif
