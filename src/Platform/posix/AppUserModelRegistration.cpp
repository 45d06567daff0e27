#include "AppUserModelRegistration.h"

namespace Platform {

bool registerAppUserModelId(const std::string &, const std::string &, const std::string &)
{
    return true;
}

} // namespace Platform
