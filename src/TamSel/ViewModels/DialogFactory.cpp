#include "DialogFactory.h"

#include "Dialogs/CustomDemoDialogViewModel.h"
#include "Dialogs/ModifyPasswordDialogViewModel.h"
#include "Dialogs/SystemSignInEnvironment.h"

namespace DialogFactory {

QObject *createLoginDialog()
{
    return new CustomDemoDialogViewModel(systemSignInEnvironment());
}

QObject *createPasswordChangeDialog()
{
    return new ModifyPasswordDialogViewModel;
}

} // namespace DialogFactory
