/*
 * Waits for the confirm delay and then asks for the dialog to be closed with true, without using
 * the typed passwords. They only decide whether OK is enabled, which both setters have
 * re-evaluated on a change.
 */
#include "ModifyPasswordDialogViewModel.h"
#include "Delay.h"

#include "Log.h"

#include <QPointer>

#include <chrono>

ModifyPasswordDialogViewModel::ModifyPasswordDialogViewModel(QObject *parent) : ViewModelBase(parent)
{
    // The old password needs at least 9 characters; for the new one a single character is enough.
    m_ok = new Command([this](const QVariant &) { return TryChange(); },
                       [this] { return m_oldPassword.size() > 8 && !m_newPassword.isEmpty(); }, this);
}

void ModifyPasswordDialogViewModel::setOldPassword(const QString &value)
{
    if (setField(m_oldPassword, value, &ModifyPasswordDialogViewModel::OldPasswordChanged))
        m_ok->raiseCanExecuteChanged();
}

void ModifyPasswordDialogViewModel::setNewPassword(const QString &value)
{
    if (setField(m_newPassword, value, &ModifyPasswordDialogViewModel::NewPasswordChanged))
        m_ok->raiseCanExecuteChanged();
}

QCoro::Task<> ModifyPasswordDialogViewModel::TryChange()
{
    QPointer<ModifyPasswordDialogViewModel> self(this);
    setIsLoading(true);
    try {
        co_await delay(std::chrono::milliseconds(ConfirmDelayMs));
        if (!self)
            co_return;
        Q_EMIT RequestClose(true);
    } catch (...) {
        Log::error("Error while try change password", std::current_exception());
    }
    // Checked again because a receiver of RequestClose may have destroyed the dialog.
    if (self)
        setIsLoading(false);
}

void ModifyPasswordDialogViewModel::Close()
{
    Q_EMIT RequestClose(QVariant());
}
