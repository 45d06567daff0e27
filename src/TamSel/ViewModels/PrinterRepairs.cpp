#include "PrintersViewViewModel.h"

#if __has_include("Services/SystemConfigFixer.h")
#include "Services/SystemConfigFixer.h"
#define TAMSEL_HAS_SYSTEM_CONFIG_FIXER 1
#endif

PrinterRepairs PrinterRepairs::system()
{
#ifdef TAMSEL_HAS_SYSTEM_CONFIG_FIXER
    return {
        [] { return SystemConfigFixer::ApplyInsecureGuestAuthFix(); },
        [] { return SystemConfigFixer::ModifyRegistryExtendError(); },
        [] { return SystemConfigFixer::Fix0xbcRpcOverNamedPipes(); },
    };
#else
    // Until the repairs are part of the build the buttons do nothing.
    return {
        []() -> QCoro::Task<bool> { co_return false; },
        []() -> QCoro::Task<QString> { co_return QString(); },
        []() -> QCoro::Task<QString> { co_return QString(); },
    };
#endif
}
