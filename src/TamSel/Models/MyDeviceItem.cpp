#include "MyDeviceItem.h"

#include "MessageBus.h"

void MyDeviceItem::CancelComputer() const
{
    MessageBus::instance().send(QStringLiteral("CancelComputer"), QVariant::fromValue<qint64>(clientId));
}
