#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace Dmtp {

// One message on the stream: "dm", a big-endian flag, a big-endian body length, the body.
struct Frame {
    quint16 flag = 0;
    QByteArray body;

    bool operator==(const Frame &) const = default;
};

constexpr int FrameHeaderSize = 8;
constexpr qint32 MaxBodySize = 10 * 1024 * 1024;

QByteArray encodeFrame(quint16 flag, QByteArrayView body);
inline QByteArray encodeFrame(const Frame &frame) { return encodeFrame(frame.flag, frame.body); }

// Reassembles frames from TCP reads of any size. A wrong magic or an oversize length puts
// the reader into a failed state for good: the stream cannot be resynchronised, so the
// link must be closed.
class FrameReader {
public:
    explicit FrameReader(qint32 maxBodySize = MaxBodySize) : m_maxBodySize(maxBodySize) {}

    // Adds received bytes; complete frames become available through next().
    void feed(QByteArrayView bytes);
    // Takes the next complete frame; false when none is complete (or the stream failed).
    bool next(Frame &frame);

    bool failed() const { return m_failed; }
    const char *failure() const { return m_failure; }
    // Bytes held for a frame that is not complete yet.
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

private:
    void fail(const char *why);

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint32 m_maxBodySize;
    bool m_failed = false;
    const char *m_failure = "";
};

} // namespace Dmtp
