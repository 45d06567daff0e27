#pragma once

#include <cstddef>
#include <filesystem>

// Creates `path` holding `data`, readable and writable by the current user alone (POSIX mode
// 0600; on Windows a protected DACL that grants the user and nobody else). The file appears
// whole or not at all. Returns false, leaving everything as it was, when the file already
// exists; throws std::system_error for any other failure. Plain C++, no Qt.
bool createOwnerOnlyFile(const std::filesystem::path &path, const unsigned char *data, std::size_t size);
