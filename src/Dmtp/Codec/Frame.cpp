#include "Frame.h"

namespace Dmtp {

QByteArray encodeFrame(quint16 flag, QByteArrayView body)
{
    QByteArray frame;
    frame.reserve(FrameHeaderSize + body.size());
    const quint32 length = quint32(body.size());
    const char header[FrameHeaderSize] = {
        'd', 'm', char(flag >> 8), char(flag & 0xff),
        char(length >> 24), char((length >> 16) & 0xff), char((length >> 8) & 0xff), char(length & 0xff),
    };
    frame.append(header, FrameHeaderSize);
    frame.append(body.data(), body.size());
    return frame;
}

void FrameReader::fail(const char *why)
{
    m_failed = true;
    m_failure = why;
    m_buffer.clear();
    m_pos = 0;
}

void FrameReader::feed(QByteArrayView bytes)
{
    if (m_failed)
        return;
    // Drop consumed bytes before growing, so a long stream does not keep its history.
    if (m_pos > 0 && (m_pos == m_buffer.size() || m_pos > 64 * 1024)) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

bool FrameReader::next(Frame &frame)
{
    if (m_failed)
        return false;
    const qsizetype available = m_buffer.size() - m_pos;
    if (available < FrameHeaderSize)
        return false;
    const auto *header = reinterpret_cast<const quint8 *>(m_buffer.constData() + m_pos);
    if (header[0] != 'd' || header[1] != 'm') {
        fail("not DMTP data (wrong magic)");
        return false;
    }
    const quint16 flag = quint16((header[2] << 8) | header[3]);
    const quint32 length = (quint32(header[4]) << 24) | (quint32(header[5]) << 16) | (quint32(header[6]) << 8) | header[7];
    if (length > quint32(m_maxBodySize)) {
        fail("frame body over the size limit");
        return false;
    }
    if (available < FrameHeaderSize + qsizetype(length))
        return false;
    frame.flag = flag;
    frame.body = m_buffer.mid(m_pos + FrameHeaderSize, length);
    m_pos += FrameHeaderSize + length;
    return true;
}

} // namespace Dmtp
