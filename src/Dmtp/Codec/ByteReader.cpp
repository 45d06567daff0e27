#include "ByteReader.h"

namespace Dmtp {

QByteArrayView ByteReader::take(qsizetype count)
{
    if (count < 0 || count > remaining())
        throw DecodeError("package ends early");
    QByteArrayView part = m_bytes.sliced(m_pos, count);
    m_pos += count;
    return part;
}

quint64 ByteReader::readLittleEndian(int size)
{
    const QByteArrayView part = take(size);
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(part[i]);
    return value;
}

QString ByteReader::readUtf8(qsizetype length)
{
    const QByteArrayView part = take(length);
    return QString::fromUtf8(part.data(), part.size());
}

quint8 ByteReader::readByte() { return quint8(take(1)[0]); }

bool ByteReader::readBool() { return readByte() != 0; }

quint16 ByteReader::readUInt16() { return quint16(readLittleEndian(2)); }
qint32 ByteReader::readInt32() { return qint32(quint32(readLittleEndian(4))); }
qint64 ByteReader::readInt64() { return qint64(readLittleEndian(8)); }

qint64 ByteReader::readDateTimeBinary()
{
    const QByteArrayView part = take(8);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(part[i]);
    return qint64(value);
}

NString ByteReader::readS8()
{
    const quint8 length = readByte();
    if (length == 0xff)
        return std::nullopt;
    return readUtf8(length);
}

NString ByteReader::readS16()
{
    const quint16 length = readUInt16();
    if (length == 0xffff)
        return std::nullopt;
    return readUtf8(length);
}

NString ByteReader::readS32()
{
    const qint32 length = readInt32();
    if (length == 0x7fffffff)
        return std::nullopt;
    if (length < 0)
        throw DecodeError("negative text length");
    return readUtf8(length);
}

std::optional<QByteArray> ByteReader::readBytes()
{
    const qint32 length = readInt32();
    if (length == -1)
        return std::nullopt;
    if (length < 0)
        throw DecodeError("negative byte array length");
    return take(length).toByteArray();
}

std::optional<QByteArray> ByteReader::readBlock()
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 35)
            throw DecodeError("block length too long");
        const quint8 group = readByte();
        value |= quint64(group & 0x7f) << shift;
        if (!(group & 0x80))
            break;
    }
    if (value == 0)
        return std::nullopt;
    const quint64 length = value - 1;
    if (length > quint64(remaining()))
        throw DecodeError("package ends early");
    return take(qsizetype(length)).toByteArray();
}

Metadata ByteReader::readMetadata()
{
    const qint32 count = readInt32();
    // Each entry needs at least two bytes; a larger count cannot be real.
    if (count < 0 || count > remaining() / 2)
        throw DecodeError("bad metadata count");
    Metadata metadata;
    metadata.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        NString key = readS8();
        NString value = readS8();
        metadata.append({key.value_or(QString()), value.value_or(QString())});
    }
    return metadata;
}

std::optional<Metadata> ByteReader::readOptionalMetadata()
{
    if (!readPresence())
        return std::nullopt;
    return readMetadata();
}

bool ByteReader::readPresence()
{
    const quint8 marker = readByte();
    if (marker > 1)
        throw DecodeError("bad optional marker");
    return marker == 1;
}

} // namespace Dmtp
