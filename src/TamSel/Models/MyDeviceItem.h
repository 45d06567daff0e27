#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One computer linked to the account. A plain value like `PendingFile`: a row binds to
// `modelData.computerName` and calls `modelData.CancelComputer()`, which asks the page over
// the message bus to unlink it.
struct MyDeviceItem {
    Q_GADGET
    Q_PROPERTY(qint64 clientId MEMBER clientId)
    Q_PROPERTY(QString computerName MEMBER computerName)
    Q_PROPERTY(QString ip MEMBER ip)
    Q_PROPERTY(QDateTime lastLoginTime MEMBER lastLoginTime)

public:
    qint64 clientId = 0;
    QString computerName;
    QString ip;
    QDateTime lastLoginTime; // null until decoded

    // Publishes `clientId` under "CancelComputer".
    Q_INVOKABLE void CancelComputer() const;

    bool operator==(const MyDeviceItem &) const = default;
};

Q_DECLARE_METATYPE(MyDeviceItem)
