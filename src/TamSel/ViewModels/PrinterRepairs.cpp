#include "PrintersViewViewModel.h"

#include "Services/SystemConfigFixer.h"

PrinterRepairs PrinterRepairs::system()
{
    return {
        [] { return SystemConfigFixer::ApplyInsecureGuestAuthFix(); },
        [] { return SystemConfigFixer::ModifyRegistryExtendError(); },
        [] { return SystemConfigFixer::Fix0xbcRpcOverNamedPipes(); },
    };
}
