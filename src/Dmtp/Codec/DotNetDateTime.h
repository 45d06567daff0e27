#pragma once

#include <QDateTime>

namespace Dmtp::DotNetDateTime {

// .NET's DateTime.ToBinary(): ticks of 100 ns since 0001-01-01 in bits 0-61, the kind in
// bits 62-63 (0 unspecified, 1 UTC, 2 local with UTC ticks).
constexpr qint64 UnixEpochTicks = 621355968000000000LL;
constexpr qint64 TicksMask = 0x3fffffffffffffffLL;
constexpr quint64 LocalKind = 0x8000000000000000ULL;
constexpr quint64 UtcKind = 0x4000000000000000ULL;

// The binary value a Windows sender writes for a file time (Local kind).
inline qint64 toBinaryLocal(const QDateTime &time)
{
    const qint64 ticks = time.toMSecsSinceEpoch() * 10000 + UnixEpochTicks;
    return qint64(quint64(ticks) | LocalKind);
}

inline QDateTime fromBinary(qint64 binary)
{
    const qint64 ticks = binary & TicksMask;
    const qint64 msecs = (ticks - UnixEpochTicks) / 10000;
    if ((quint64(binary) & 0xc000000000000000ULL) == 0)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace Dmtp::DotNetDateTime
