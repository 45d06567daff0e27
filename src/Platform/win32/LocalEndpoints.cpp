#include "Platform.h"

namespace Platform {

// Named pipes and mutexes live in the system's own namespaces, not in folders.
std::string privateRuntimeFolder() { return {}; }

std::string localServerName(const std::string &pipeName) { return pipeName; }

bool isOwnLocalServer(const std::string &) { return true; }

} // namespace Platform
