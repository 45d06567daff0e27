#include "Platform.h"

namespace Platform {

// Qt's own converters (with ICU) know every set here.
std::optional<std::string> decodeToUtf8(const std::string &, const std::string &)
{
    return std::nullopt;
}

} // namespace Platform
