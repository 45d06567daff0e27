#pragma once

#include "Command.h"
#include "DialogContext.h"
#include "ViewModelBase.h"

#include <QCoroTask>

// The dialog that asks a user with an initial password for a new one. The print service offers
// no operation to change a password, so confirming sends nothing and keeps neither password:
// the dialog closes with true one second later.
class ModifyPasswordDialogViewModel : public ViewModelBase, public DialogContext {
    Q_OBJECT
    Q_PROPERTY(QString OldPassword READ OldPassword WRITE setOldPassword NOTIFY OldPasswordChanged)
    Q_PROPERTY(QString NewPassword READ NewPassword WRITE setNewPassword NOTIFY NewPasswordChanged)
    Q_PROPERTY(bool IsLoading READ IsLoading NOTIFY IsLoadingChanged)
    Q_PROPERTY(Command *OK READ OK CONSTANT)

public:
    static constexpr int ConfirmDelayMs = 1000;

    explicit ModifyPasswordDialogViewModel(QObject *parent = nullptr);

    QString OldPassword() const { return m_oldPassword; }
    void setOldPassword(const QString &value);
    QString NewPassword() const { return m_newPassword; }
    void setNewPassword(const QString &value);
    bool IsLoading() const { return m_isLoading; }
    Command *OK() const { return m_ok; }

    QCoro::Task<> TryChange();
    Q_INVOKABLE void Close() override;

Q_SIGNALS:
    void OldPasswordChanged();
    void NewPasswordChanged();
    void IsLoadingChanged();
    void RequestClose(const QVariant &result);

private:
    void setIsLoading(bool value) { setField(m_isLoading, value, &ModifyPasswordDialogViewModel::IsLoadingChanged); }

    QString m_oldPassword;
    QString m_newPassword;
    bool m_isLoading = false;
    Command *m_ok = nullptr;
};
