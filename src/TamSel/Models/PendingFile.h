#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One print job that waits at a printer.
//
// A plain value (a gadget), so a list page can hand a whole answer to its view in one go and
// a row binds to `modelData.document` and calls `modelData.CancelJob()`. The command asks the
// page, over the message bus, to cancel the job; it sends nothing by itself.
struct PendingFile {
    Q_GADGET
    Q_PROPERTY(qint64 Id MEMBER Id)
    Q_PROPERTY(qint32 JobId MEMBER JobId)
    Q_PROPERTY(QString document MEMBER document)
    Q_PROPERTY(QDateTime SubmitTime MEMBER SubmitTime)

public:
    qint64 Id = 0;
    qint32 JobId = 0;
    QString document;
    QDateTime SubmitTime; // null until decoded

    // Publishes `Id` under "CancelJob".
    Q_INVOKABLE void CancelJob() const;

    bool operator==(const PendingFile &) const = default;
};

Q_DECLARE_METATYPE(PendingFile)
