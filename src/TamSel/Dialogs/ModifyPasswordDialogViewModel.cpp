#include "ModifyPasswordDialogViewModel.h"

#include "Log.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

ModifyPasswordDialogViewModel::ModifyPasswordDialogViewModel(QObject *parent) : ViewModelBase(parent)
{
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
        QTimer wait;
        wait.setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the second is meant as a second.
        wait.setTimerType(Qt::PreciseTimer);
        wait.start(std::chrono::milliseconds(ConfirmDelayMs));
        co_await wait;
        if (!self)
            co_return;
        Q_EMIT RequestClose(true);
    } catch (...) {
        Log::error("Error while try change password", std::current_exception());
    }
    if (self)
        setIsLoading(false);
}

void ModifyPasswordDialogViewModel::Close()
{
    Q_EMIT RequestClose(QVariant());
}
