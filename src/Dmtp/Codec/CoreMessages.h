#pragma once

#include "Wire.h"

#include <QByteArray>

namespace Dmtp {

// Handshake request (flag 1) and answer (flag 2).
struct WaitVerify {
    NString Token;
    std::optional<Dmtp::Metadata> Metadata;
    NString Id;
    NString Message;
    qint32 Sign = 0;
    quint8 Status = 0;

    QByteArray toJson() const;
    static WaitVerify fromJson(const QByteArray &body);
};

// Ping (flag 5) and pong (flag 6).
struct WaitPing {
    qint32 Sign = 0;
    quint8 Status = 0;
    NString Message;
    NString SourceId;
    NString TargetId;

    QByteArray toJson() const;
    static WaitPing fromJson(const QByteArray &body);
    // The answer to this ping: ids swapped, Sign and Message kept, Status Success.
    WaitPing pong() const;
};

// Reset-id request (flag 3) and answer (flag 4).
struct WaitSetId {
    NString OldId;
    NString NewId;
    NString Message;
    qint32 Sign = 0;
    quint8 Status = 0;

    QByteArray toJson() const;
    static WaitSetId fromJson(const QByteArray &body);
};

} // namespace Dmtp
