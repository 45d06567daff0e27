#include "PendingFile.h"

#include "MessageBus.h"

void PendingFile::CancelJob() const
{
    MessageBus::instance().send(QStringLiteral("CancelJob"), QVariant::fromValue<qint64>(Id));
}
