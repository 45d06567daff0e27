#pragma once

#include <stdexcept>

namespace Updater {

// Any failure of checking, downloading or applying an update.
class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The running copy was not installed through the installer (a run from a build folder): there
// is nothing to update. Told apart so the caller can say so instead of "failed".
class NotInstalledError : public UpdateError {
public:
    NotInstalledError() : UpdateError("This operation cannot be performed in an application that is not installed") {}
};

// A downloaded package does not match the size or checksum the feed lists for it.
class ChecksumError : public UpdateError {
public:
    using UpdateError::UpdateError;
};

} // namespace Updater
