#pragma once

#include "Command.h"
#include "ListPageViewModel.h"
#include "MessageBus.h"
#include "Models/MyDeviceItem.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>

#include <optional>

// The page "我的": the signed-in user's company and name, and the computers linked to the
// account, each of which can be unlinked ("CancelComputer" from a row's button).
class MyDeviceViewViewModel : public ListPageViewModel {
    Q_OBJECT
    Q_PROPERTY(QString CorpName READ CorpName NOTIFY CorpNameChanged)
    Q_PROPERTY(QString UserName READ UserName NOTIFY UserNameChanged)
    // The rows as MyDeviceItem values; replaced as a whole by each fetch that changes them.
    Q_PROPERTY(QVariantList Devices READ DevicesForView NOTIFY DevicesChanged)
    Q_PROPERTY(Command *RefreshDevices READ RefreshDevices CONSTANT)

public:
    explicit MyDeviceViewViewModel(QObject *parent = nullptr);

    QString CorpName() const { return m_corpName; }
    QString UserName() const { return m_userName; }
    const QList<MyDeviceItem> &Devices() const { return m_devices; }
    QVariantList DevicesForView() const;
    Command *RefreshDevices() const { return m_refreshDevices; }

    // The device fetch (it keeps the name it has always had).
    QCoro::Task<> FetchPendingFiles();
    // Unlinks the computer and starts a reload; goes on only once the request has returned.
    QCoro::Task<> CancelComputer(qint64 id);

Q_SIGNALS:
    void CorpNameChanged();
    void UserNameChanged();
    void DevicesChanged();

protected:
    void OnActivated() override;

private:
    void setDevices(QList<MyDeviceItem> devices);
    // The fetch; `askForSignIn` false when the caller starts the sign-in itself.
    QCoro::Task<> fetchDevices(bool askForSignIn);

    QString m_corpName;
    QString m_userName;
    QList<MyDeviceItem> m_devices;
    Command *m_refreshDevices;
    std::optional<MessageBus::Subscription> m_cancelSubscription;
};
