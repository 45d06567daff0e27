#pragma once

#include "Command.h"
#include "PageToasts.h"
#include "UpdateSession.h"
#include "ViewModelBase.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// The page "设置": start with the computer, the print mode of the signed-in account (direct or
// secure print) and the manual update check. Each activation loads the page's data.
class SettingsViewViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE setAutoStart NOTIFY AutoStartChanged)
    Q_PROPERTY(QString SelectedOption READ SelectedOption WRITE setSelectedOption NOTIFY SelectedOptionChanged)
    Q_PROPERTY(QString VersionTip READ VersionTip WRITE setVersionTip NOTIFY VersionTipChanged)
    Q_PROPERTY(Command *AutoStartChangedCommand READ AutoStartChangedCommand CONSTANT)
    Q_PROPERTY(Command *OptionChangedCommand READ OptionChangedCommand CONSTANT)
    Q_PROPERTY(Command *CheckUpdates READ CheckUpdates CONSTANT)
    Q_PROPERTY(Command *LoadConfig READ LoadConfig NOTIFY LoadConfigChanged)

public:
    // What the page reaches outside itself; production uses the system's, tests hand their own.
    struct Services {
        // Switches start with the computer; true when the change took effect.
        std::function<QCoro::Task<bool>(bool enable)> setAutoStart;
        UpdateSessionFactory updateSessions;
    };
    static Services systemServices();

    explicit SettingsViewViewModel(QObject *parent = nullptr);
    explicit SettingsViewViewModel(Services services, QObject *parent = nullptr);

    bool AutoStart() const { return m_autoStart; }
    void setAutoStart(bool value) { setField(m_autoStart, value, &SettingsViewViewModel::AutoStartChanged); }
    QString SelectedOption() const { return m_selectedOption; }
    void setSelectedOption(const QString &value)
    {
        setField(m_selectedOption, value, &SettingsViewViewModel::SelectedOptionChanged);
    }
    QString VersionTip() const { return m_versionTip; }
    void setVersionTip(const QString &value) { setField(m_versionTip, value, &SettingsViewViewModel::VersionTipChanged); }

    Command *AutoStartChangedCommand() const { return m_autoStartChangedCommand; }
    Command *OptionChangedCommand() const { return m_optionChangedCommand; }
    Command *CheckUpdates() const { return m_checkUpdates; }
    Command *LoadConfig() const { return m_loadConfig; }
    void setLoadConfig(Command *command);

    ToastManager *toastManager() const { return m_toasts.manager(); }
    void setToastManager(ToastManager *manager) { m_toasts.setManager(manager); }
    Q_INVOKABLE void attachToastHost(QObject *host) { m_toasts.attach(host); }

    // The activation block: starts the load and does not wait for it.
    Q_INVOKABLE void Activate();

    QCoro::Task<> LoadSavedConfigAsync();
    QCoro::Task<> AutoStartChanged(bool enable);
    QCoro::Task<> OnOptionChanged(QString option);
    QCoro::Task<> UpdateMyApp();

Q_SIGNALS:
    void AutoStartChanged();
    void SelectedOptionChanged();
    void VersionTipChanged();
    void LoadConfigChanged();

private:
    Services m_services;
    PageToasts m_toasts;
    bool m_autoStart = false;
    QString m_selectedOption;
    // The mode the account is known to have: loaded from the signed-in user or confirmed by
    // the service; the card goes back to it when a change fails.
    QString m_confirmedOption;
    QString m_versionTip;
    Command *m_autoStartChangedCommand;
    Command *m_optionChangedCommand;
    Command *m_checkUpdates;
    Command *m_loadConfig;
};
