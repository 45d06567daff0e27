#include "ByteWriter.h"

namespace Dmtp {

void ByteWriter::writeLittleEndian(quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        m_bytes.append(char((value >> (8 * i)) & 0xff));
}

void ByteWriter::writeUInt16(quint16 value) { writeLittleEndian(value, 2); }
void ByteWriter::writeInt32(qint32 value) { writeLittleEndian(quint32(value), 4); }
void ByteWriter::writeInt64(qint64 value) { writeLittleEndian(quint64(value), 8); }

void ByteWriter::writeDateTimeBinary(qint64 binary)
{
    for (int i = 7; i >= 0; --i)
        m_bytes.append(char((quint64(binary) >> (8 * i)) & 0xff));
}

void ByteWriter::writeS8(const NString &text)
{
    if (!text) {
        writeByte(0xff);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    if (utf8.size() > 254)
        throw EncodeError("text too long for a one-byte length");
    writeByte(quint8(utf8.size()));
    m_bytes.append(utf8);
}

void ByteWriter::writeS16(const NString &text)
{
    if (!text) {
        writeUInt16(0xffff);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    if (utf8.size() >= 0xffff)
        throw EncodeError("text too long for a two-byte length");
    writeUInt16(quint16(utf8.size()));
    m_bytes.append(utf8);
}

void ByteWriter::writeS32(const NString &text)
{
    if (!text) {
        writeInt32(0x7fffffff);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    writeInt32(qint32(utf8.size()));
    m_bytes.append(utf8);
}

void ByteWriter::writeBytes(const std::optional<QByteArray> &bytes)
{
    if (!bytes) {
        writeInt32(-1);
        return;
    }
    writeInt32(qint32(bytes->size()));
    m_bytes.append(*bytes);
}

void ByteWriter::writeBlock(const std::optional<QByteArray> &bytes)
{
    if (!bytes) {
        writeByte(0);
        return;
    }
    quint64 value = quint64(bytes->size()) + 1;
    do {
        quint8 group = value & 0x7f;
        value >>= 7;
        if (value)
            group |= 0x80;
        writeByte(group);
    } while (value);
    m_bytes.append(*bytes);
}

void ByteWriter::writeMetadata(const Metadata &metadata)
{
    writeInt32(qint32(metadata.size()));
    for (const auto &[key, value] : metadata) {
        writeS8(key);
        writeS8(value);
    }
}

void ByteWriter::writeOptionalMetadata(const std::optional<Metadata> &metadata)
{
    writePresence(metadata.has_value());
    if (metadata)
        writeMetadata(*metadata);
}

} // namespace Dmtp
