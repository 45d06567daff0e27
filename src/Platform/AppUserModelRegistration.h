// The shell names the sender of a notification after the application user-model id's
// registration. A packaged program has one from its package; an unpackaged one registers it
// for the current user.
#pragma once

#include <string>

namespace Platform {

// Windows: writes HKCU\Software\Classes\AppUserModelId\<appId> with the values DisplayName and
// IconUri (the full path of an image file; left out when empty). True when both were written.
// Elsewhere there is nothing to register: does nothing and answers true.
bool registerAppUserModelId(const std::string &appId, const std::string &displayName, const std::string &iconPath);

} // namespace Platform
