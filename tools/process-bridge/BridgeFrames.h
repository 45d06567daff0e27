#pragma once

#include <QByteArray>
#include <QtEndian>

#include <optional>

// The frames a process bridge and its test exchange over one loopback connection: a kind
// byte, a big-endian 32-bit length and that many bytes.
//   to the bridge:   'i' bytes for standard input, 'c' end of standard input, 'k' kill
//   from the bridge: 'h' the nonce it was given, 'o' standard output, 'e' standard error,
//                    'x' ended ("<exit code>" or "crashed"), 's' could not start (why)
namespace BridgeFrames {

constexpr qsizetype MaxPayload = 16 * 1024 * 1024;

struct Frame {
    char kind;
    QByteArray payload;
};

inline QByteArray encode(char kind, const QByteArray &payload = {})
{
    QByteArray frame(5, Qt::Uninitialized);
    frame[0] = kind;
    qToBigEndian(quint32(payload.size()), frame.data() + 1);
    return frame + payload;
}

// Collects bytes as they arrive and hands out whole frames; a frame longer than MaxPayload
// makes the stream broken for good.
class Reader {
public:
    void append(const QByteArray &bytes) { m_pending += bytes; }
    bool broken() const { return m_broken; }

    std::optional<Frame> next()
    {
        if (m_broken || m_pending.size() < 5)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(m_pending.constData() + 1);
        if (length > MaxPayload) {
            m_broken = true;
            return std::nullopt;
        }
        if (m_pending.size() < 5 + qsizetype(length))
            return std::nullopt;
        Frame frame{m_pending[0], m_pending.mid(5, length)};
        m_pending.remove(0, 5 + length);
        return frame;
    }

private:
    QByteArray m_pending;
    bool m_broken = false;
};

} // namespace BridgeFrames
