#include "DialogFactory.h"

namespace DialogFactory {

QObject *createLoginDialog()
{
    return nullptr; // becomes `new CustomDemoDialogViewModel`
}

QObject *createPasswordChangeDialog()
{
    return nullptr; // becomes `new ModifyPasswordDialogViewModel`
}

} // namespace DialogFactory
