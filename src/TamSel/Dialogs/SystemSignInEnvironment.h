#pragma once

#include "SignInEnvironment.h"

// The sign-in dialog's environment in the running application: the print service, the
// application's clipboard (through its top-level window) and the shell's default browser.
SignInEnvironment systemSignInEnvironment();
